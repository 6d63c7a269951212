#include "platform/vcl/VclAlign.h"
#include "platform/vcl/VclColor.h"
#include "platform/vcl/VclComponent.h"

#include <QGroupBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace vcl;

namespace {

QWidget *child(QWidget *parent, QRect bounds, int align)
{
    auto *w = new QWidget(parent);
    w->setGeometry(bounds);
    w->show();
    SetAlign(w, align);
    return w;
}

} // namespace

TEST(VclAlign, SidesTakeTheirStripsAndClientFillsTheRest)
{
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    QWidget *client = child(&parent, {5, 5, 10, 10}, alClient);
    QWidget *bottom = child(&parent, {0, 0, 30, 20}, alBottom);
    QWidget *top2 = child(&parent, {0, 50, 30, 15}, alTop);
    QWidget *top1 = child(&parent, {0, 0, 30, 10}, alTop);  // ties with top2: placed first
    QWidget *left = child(&parent, {0, 0, 40, 5}, alLeft);
    QWidget *right = child(&parent, {0, 0, 25, 5}, alRight);
    QWidget *free = child(&parent, {7, 8, 9, 10}, alNone);

    EXPECT_EQ(top1->geometry(), QRect(0, 0, 200, 10));  // ordered by their top edge
    EXPECT_EQ(top2->geometry(), QRect(0, 10, 200, 15));
    EXPECT_EQ(bottom->geometry(), QRect(0, 80, 200, 20));
    EXPECT_EQ(left->geometry(), QRect(0, 25, 40, 55));
    EXPECT_EQ(right->geometry(), QRect(175, 25, 25, 55));
    EXPECT_EQ(client->geometry(), QRect(40, 25, 135, 55));
    EXPECT_EQ(free->geometry(), QRect(7, 8, 9, 10));

    parent.resize(300, 100);  // a resize realigns
    EXPECT_EQ(top1->width(), 300);
    EXPECT_EQ(client->geometry(), QRect(40, 25, 235, 55));

    top2->hide();
    Realign(&parent);
    EXPECT_EQ(left->geometry(), QRect(0, 10, 40, 70));
    SetAlign(client, alNone);
    SetAlign(client, 9);  // no alignment: ignored
    EXPECT_EQ(Align(client), alNone);
}

TEST(VclAlign, AGroupBoxPlacesChildrenBelowItsCaption)
{
    QGroupBox group("Group");
    group.resize(100, 80);
    QWidget *client = child(&group, {}, alClient);
    EXPECT_GT(client->y(), 0);
    EXPECT_LT(client->height(), 80 - client->y() + 1);
    EXPECT_EQ(client->geometry(), AlignClientRect(&group));
}

TEST(VclAlign, ASmallParentGivesEmptyRatherThanNegativeSizes)
{
    QWidget parent;
    parent.resize(10, 10);
    child(&parent, {0, 0, 5, 30}, alTop);
    QWidget *client = child(&parent, {}, alClient);
    EXPECT_GE(client->width(), 0);
    EXPECT_GE(client->height(), 0);
}

TEST(VclComponent, OwnersListComponentsInOrderAndForgetDestroyedOnes)
{
    QWidget owner;
    auto *a = new QWidget(&owner);
    auto *b = new QWidget(&owner);
    auto *c = new QWidget(&owner);
    InsertComponent(&owner, b);
    InsertComponent(&owner, a);
    InsertComponent(&owner, c);
    InsertComponent(&owner, b);  // once only
    EXPECT_EQ(Components(&owner), (QList<QObject *>{b, a, c}));
    EXPECT_EQ(Owner(a), &owner);
    delete a;
    EXPECT_EQ(Components(&owner), (QList<QObject *>{b, c}));
    EXPECT_TRUE(Components(b).isEmpty());
}

TEST(VclComponent, NamesAreIdentifiersUniquePerOwnerIgnoringCase)
{
    const std::pair<const char *, bool> idents[] = {
        {"", true}, {"Label1", true}, {"_x", true}, {"1Label", false}, {"a b", false},
        {"a-b", false}, {"\xC0\xE1", false},
    };
    for (auto [name, valid] : idents) EXPECT_EQ(IsValidIdent(name), valid) << name;

    QWidget owner, other;
    auto *a = new QWidget(&owner), *b = new QWidget(&owner), *c = new QWidget(&other);
    InsertComponent(&owner, a);
    InsertComponent(&owner, b);
    InsertComponent(&other, c);
    SetComponentName(a, "Button1");
    EXPECT_THROW(SetComponentName(b, "BUTTON1"), EComponentError);
    EXPECT_THROW(SetComponentName(b, "9"), EComponentError);
    EXPECT_EQ(ComponentName(b), "");
    SetComponentName(c, "Button1");  // another owner
    SetComponentName(a, "button1");  // its own name in another case
    SetComponentName(b, "");
    SetComponentName(a, "");
    SetComponentName(b, "");  // empty names never collide
    EXPECT_EQ(FindComponent(&other, "BUTTON1"), c);
    EXPECT_EQ(FindComponent(&owner, "Button1"), nullptr);
}

TEST(VclColor, PlainColoursPassAndSystemColoursResolve)
{
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456u);
    EXPECT_EQ(ColorToRGB(0x02123456), 0x123456u);  // palette flags are dropped
    EXPECT_TRUE(IsSystemColor(clWindowText));
    EXPECT_FALSE(IsSystemColor(0xFFFFFF));
    EXPECT_EQ(ColorToRGB(clWindow), gdi::FromQRgb(QPalette().color(QPalette::Base).rgb()));
    EXPECT_EQ(ColorToRGB(TColor(0x80000001)), 0u);  // no palette role: the classic colour
    EXPECT_EQ(ColorToRGB(TColor(0x800000FF)), 0u);  // unknown index
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
}
