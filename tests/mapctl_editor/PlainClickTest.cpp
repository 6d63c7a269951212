// A click that only selects changes nothing the document saves; a drag does.
#include "EditorFixture.h"

#include "docmodel/TMapCommNode.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"

class PlainClick : public EditorFixture {
protected:
    PlainClick()
    {
        TMapMark *mark = document->commMarks()->get_Items(document->commMarks()->Add());
        mark->AddFigure(ftRectangle, 0, 0, 20, 20, 0, 0, 0, 0, 0, -1, 1);
        comms = addCommLayer();
        line = addComm(*comms, {{200, 200}, {300, 200}});
        // A device that feeds the network: working the network out marks it active.
        device = comms->get_CommObject(comms->Add());
        device->set_MarkIndex(0);
        device->AddNode(400, 400);
        device->get_Node(0)->setFlags(nfSource | nfConducting);
        object = addPolyline({{10, 10}, {90, 10}});
    }
    void clickAfterHover(int x, int y)
    {
        hover(x, y);
        click(x, y);
    }

    TMapComms *comms;
    TMapComm *line;
    TMapComm *device;
    TMapObject *object;
};

TEST_F(PlainClick, SelectingAnObjectADeviceOrANodeLeavesTheDocument)
{
    const std::uint64_t before = document->revision();
    tab = 0;
    clickAfterHover(50, 10);
    EXPECT_TRUE(object->selected());
    EXPECT_EQ(document->revision(), before) << "object";

    tab = 1;
    clickAfterHover(405, 405);
    EXPECT_TRUE(device->selected());
    EXPECT_EQ(device->get_Node(0)->Flags() & nfActive, 0) << "the network is not worked out again";
    EXPECT_EQ(document->revision(), before) << "device";

    line->setSelected(true);
    clickAfterHover(300, 200);
    EXPECT_TRUE(line->selected());
    EXPECT_EQ(document->revision(), before) << "node";
}

TEST_F(PlainClick, DraggingADeviceChangesTheDocumentAndWorksTheNetworkOut)
{
    const std::uint64_t before = document->revision();
    tab = 1;
    drag({405, 405}, {{415, 405}});
    int x = 0, y = 0;
    device->GetNodeCoord(0, x, y);
    EXPECT_EQ(x, 410);
    EXPECT_NE(document->revision(), before);
    EXPECT_NE(device->get_Node(0)->Flags() & nfActive, 0);
}
