// The command-line switches and the names derived from a document's file name.
#include "ide/DocumentNames.h"
#include "ide/ProgramSwitches.h"

#include <gtest/gtest.h>

TEST(ProgramSwitches, MatchExactlyFromTheFirstArgumentUpToAnEmptyOne)
{
    struct Case {
        std::vector<std::string> args;
        bool reg, unreg;
    } cases[] = {
        {{"/opt/quillpad"}, false, false},
        {{"q", "/regserver"}, true, false},
        {{"q", "-regserver"}, true, false},
        {{"q", "/RegServer"}, false, false},      // letter case counts
        {{"q", "/regserver", "/unregserver"}, true, true},
        {{"q", "-unregserver"}, false, true},
        {{"q", "", "/regserver"}, false, false},  // the walk ends at an empty argument
        {{"/regserver"}, false, false},           // the program path is never a switch
        {{"q", "/regserver "}, false, false},
        {{"q", "/Automation"}, false, false},
    };
    for (const Case &c : cases) {
        const ProgramSwitches switches(c.args);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(switches.registerServer(), c.reg);
        EXPECT_EQ(switches.unregisterServer(), c.unreg);
        EXPECT_EQ(switches.registrationOnly(), c.reg || c.unreg);
    }
}

TEST(DocumentNames, KindByExactExtension)
{
    EXPECT_EQ(docnames::DocumentKind("/d/city.vmd"), 0);
    EXPECT_EQ(docnames::DocumentKind("/d/s.vds"), 10);
    EXPECT_EQ(docnames::DocumentKind("/d/x.VMD"), -1);
    EXPECT_EQ(docnames::DocumentKind("/d.vmd/x"), -1);
    EXPECT_EQ(docnames::DocumentKind("/d/x"), -1);
}

TEST(DocumentNames, TemporaryNameNeverEqualsTheDocument)
{
    EXPECT_EQ(docnames::TemporaryName("/d/city.vmd"), "/d/city.vm~");
    EXPECT_EQ(docnames::TemporaryName("/d/a.vm~"), "/d/a.vm~~");
    EXPECT_EQ(docnames::TemporaryName("x"), "~");
    EXPECT_EQ(docnames::TemporaryName(""), "");
    EXPECT_EQ(docnames::MainCaption("/d/city.vmd"), "Kiv Quillpad - city.vmd");
}

TEST(DocumentNames, SaveAsAppendsTheExpectedExtensionAndKeepsTheTypedTemporaryName)
{
    auto names = docnames::SaveAsNamesFor("/d/map", 0);
    EXPECT_EQ(names.fileName, "/d/map.vmd");
    EXPECT_EQ(names.temporaryName, "/d/ma~");
    names = docnames::SaveAsNamesFor("/d/MAP.VMD", 0);
    EXPECT_EQ(names.fileName, "/d/MAP.VMD.vmd");
    names = docnames::SaveAsNamesFor("/d/a.vmd", 0);
    EXPECT_EQ(names.fileName, "/d/a.vmd");
    EXPECT_EQ(names.temporaryName, "/d/a.vm~");
    names = docnames::SaveAsNamesFor("/d/s.vmd", 10);
    EXPECT_EQ(names.fileName, "/d/s.vmd.vds");
    names = docnames::SaveAsNamesFor("/d/s", -1);
    EXPECT_EQ(names.fileName, "/d/s.vmd");
}
