// A page's comm network built and read by a script through qpscript --document, the same
// script in JScript and in VBScript, and the saved document read back by the model.
#include "QpScriptRunner.h"

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"

namespace {

using CommDocumentScriptTest = QpScriptRunner;

// Echo's arguments are evaluated left to right, so levels.Count prints 0 before the two Add calls
// and 2 after them. outcome() turns a thrown error into text, which lets the script go on. The
// line and the device meet because the second node of each is at (100, 0). At the end, InsertNode
// moves tail from index 1 to 2 and DeleteNode moves it back to 1, so tail.X must still be 100.
const char kJScript[] = R"(function outcome(f) { try { f(); return "ok"; } catch (e) { return "error " + e.number; } }
var marks = Document.CommMarks;
marks.Items(marks.Add()).AddFigure(1, 0, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1);
var page = Document.Pages.Page(Document.Pages.Add(637103200, 100));
var levels = page.Communications;
WScript.Echo(levels.Count, levels.Add(), levels.Add(), levels.Count, levels.Layer(5), outcome(function () { levels.Layer("x"); }));
levels.Delete(1);
var layer = levels.Layer(0);
var line = layer.CommObject(layer.Add());
line.AddNode(0, 0);
line.AddNode(100, 0);
var device = layer.CommObject(layer.Add());
device.MarkIndex = 0;
device.AddNode(150, 0);
device.AddNode(100, 0);
WScript.Echo(layer.Count, line.NodesCount, device.NodesCount, device.TextID);
var tail = line.Node(1);
var link = tail.GetLink(0, null, null);
WScript.Echo(tail.LinksCount, link.CommObject.TextID, link.NodeIndex, line.Node(0).GetLink(0, null, null), tail.X, tail.Y);
line.Width = 300; line.Color = 0x123456; line.Color = "red";
tail.ActiveColor = 0x01FF00FF; tail.PassiveColor = "x";
WScript.Echo(line.Width, line.Color, tail.ActiveColor, tail.PassiveColor, outcome(function () { layer.Clone(0, line, 1); }), layer.Clone(0, line, 1, 2), layer.Count);
device.MarkIndex = 99; var lineNow = device.MarkIndex; device.MarkIndex = 0;
device.FillMarkIndex = 5;
var state = device.State;
layer.Visible = 0;
WScript.Echo(lineNow, device.MarkIndex, device.FillMarkIndex, state.Count, state.CurrentState, state.MarkIndex, layer.Visible, levels.BuildModel());
line.InsertNode(1, 50, 0);
line.DeleteNode(0);
WScript.Echo(line.NodesCount, line.Node(0).X, line.Node(5), line.Missing, tail.X);
)";

// The steps must stay in pace with the JScript text, since both are held to one expected output.
// VBScript cannot catch an error inside an expression, so each failing call runs beforehand under
// On Error Resume Next and its number is kept in a variable. On Error Goto 0 follows at once, or a
// later failure would pass unseen. The undeclared c and n are Empty and stand where JScript passes
// null to GetLink.
const char kVBScript[] = R"(Set marks = Document.CommMarks
marks.Items(marks.Add()).AddFigure 1, 0, 0, 10, 10, 0, 0, 0, 0, 255, -1, 1
Set page = Document.Pages.Page(Document.Pages.Add(637103200, 100))
Set levels = page.Communications
On Error Resume Next
x = levels.Layer("x")
mismatch = "error " & Err.Number : Err.Clear
On Error Goto 0
WScript.Echo levels.Count, levels.Add(), levels.Add(), levels.Count, levels.Layer(5), mismatch
levels.Delete 1
Set layer = levels.Layer(0)
Set line = layer.CommObject(layer.Add())
line.AddNode 0, 0
line.AddNode 100, 0
Set device = layer.CommObject(layer.Add())
device.MarkIndex = 0
device.AddNode 150, 0
device.AddNode 100, 0
WScript.Echo layer.Count, line.NodesCount, device.NodesCount, device.TextID
Set tail = line.Node(1)
Set link = tail.GetLink(0, c, n)
WScript.Echo tail.LinksCount, link.CommObject.TextID, link.NodeIndex, line.Node(0).GetLink(0, c, n), tail.X, tail.Y
line.Width = 300 : line.Color = &H123456 : line.Color = "red"
tail.ActiveColor = &H1FF00FF : tail.PassiveColor = "x"
On Error Resume Next
layer.Clone 0, line, 1
badcount = "error " & Err.Number : Err.Clear
On Error Goto 0
WScript.Echo line.Width, line.Color, tail.ActiveColor, tail.PassiveColor, badcount, layer.Clone(0, line, 1, 2), layer.Count
device.MarkIndex = 99 : lineNow = device.MarkIndex : device.MarkIndex = 0
device.FillMarkIndex = 5
Set state = device.State
layer.Visible = 0
WScript.Echo lineNow, device.MarkIndex, device.FillMarkIndex, state.Count, state.CurrentState, state.MarkIndex, layer.Visible, levels.BuildModel()
line.InsertNode 1, 50, 0
line.DeleteNode 0
WScript.Echo line.NodesCount, line.Node(0).X, line.Node(5), line.Missing, tail.X
)";

// Comm layers added and deleted, a line and a device linked where they meet, puts that keep
// the low byte, the whole value or nothing, a mark index that names no comm mark, Clone's
// argument count, and the links renumbered when nodes are inserted and deleted.
TEST_F(CommDocumentScriptTest, ScriptBuildsACommNetworkThatTheModelReadsBack)
{
    // Only the error numbers differ between the languages. JScript's e.number is the whole
    // HRESULT: -2147352571 is 0x80020005, a type mismatch, and -2147352562 is 0x8002000E, a wrong
    // argument count. VBScript's Err.Number gives its own 13 and 450 for them.
    const struct {
        const char *file;
        const char *code;
        const char *mismatch;
        const char *badCount;
    } languages[] = {{"comms.js", kJScript, "-2147352571", "-2147352562"}, {"comms.vbs", kVBScript, "13", "450"}};
    for (const auto &language : languages) {
        SCOPED_TRACE(language.file);
        write(language.file, language.code);
        // The save goes to the test's temporary folder, the working directory of the run. Both
        // languages use the same name, so the file has to be read back before the next pass.
        const Outcome o = run({"--document", "-", "--save", "comms.vmd", language.file});
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err.toStdString(), "");
        // Width prints 44 because 300 keeps its low byte, 300 - 256. 1193046 is 0x123456, which
        // the later put of "red" leaves alone, and 33489151 is 0x01FF00FF. Mark index 99 reads
        // back as -1, as only mark 0 exists. The std::string is needed because two plain char
        // pointers cannot be added.
        EXPECT_EQ(o.out.toStdString(), std::string("0 0 1 2 null error ") + language.mismatch + "\n"
                                           "2 2 2 0/1\n"
                                           "1 0/1 1 null 100 0\n"
                                           "44 1193046 33489151 0 error " + language.badCount + " null 2\n"
                                           "-1 0 -1 0 -1 -1 false null\n"
                                           "2 50 null 0 100\n");

        // A failed ASSERT returns from the test body at once, so the destructor gives up the
        // reference on that path too.
        struct DocumentRef {
            TMapDocument *doc = new TMapDocument;
            ~DocumentRef() { doc->Release(); }
        } ref;
        TMapDocument *saved = ref.doc;
        ASSERT_EQ(saved->Open(dir.filePath("comms.vmd")), TMapDocument::LoadOk);
        TMapCommLevels &levels = *saved->pages()->get_Page(0)->commLevels();
        // The script added two layers and deleted one. The counts here and below are asserted, not
        // just expected, because the lines after them index into what was counted.
        ASSERT_EQ(levels.get_Count(), 1);
        const TMapComms &layer = *levels.get_Layer(0);
        EXPECT_EQ(layer.Visible, 0);
        ASSERT_EQ(layer.get_Count(), 2);
        const TMapComm &line = *layer.get_CommObject(0);
        const TMapComm &device = *layer.get_CommObject(1);
        EXPECT_EQ(line.get_Width(), 44);
        EXPECT_EQ(line.get_Color(), 0x123456u);
        EXPECT_EQ(device.get_MarkIndex(), 0);
        ASSERT_EQ(line.get_NodesCount(), 2);
        ASSERT_EQ(device.get_NodesCount(), 2);
        // The colour was set on tail, which is at index 1 again after the insertion and the
        // deletion.
        EXPECT_EQ(line.get_Node(1)->activeColor(), 0x01FF00FFu);
        // The line is comm 0 and the device comm 1, and they meet at node 1 of each. The device's
        // link followed the line's node from 1 to 2 and back, so a missed renumbering would show
        // here as another node index.
        const std::vector<TMapCommLink> toDevice{{0, 1, 1, ltNop}}, toLine{{0, 0, 1, ltNop}};
        EXPECT_EQ(std::vector<TMapCommLink>(line.get_Node(1)->links().begin(), line.get_Node(1)->links().end()), toDevice);
        EXPECT_EQ(std::vector<TMapCommLink>(device.get_Node(1)->links().begin(), device.get_Node(1)->links().end()), toLine);
    }
}

} // namespace
