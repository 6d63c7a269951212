// The walk's measure on small windows made to fit or to cut: each kind of text it checks is
// found cut when its room is too small, and passes when it has room.
#include "TextFit.h"

#include "platform/vcl/ValueListEditor.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString kText = QStringLiteral("Идентификатор параметра");

struct FitCase {
    const char *name;
    // Puts one text into the window, with room (`roomy`) or too little.
    std::function<void(QWidget &window, bool roomy)> build;
};

std::ostream &operator<<(std::ostream &out, const FitCase &c) { return out << c.name; }

int textWidth(const QWidget &w) { return w.fontMetrics().horizontalAdvance(kText); }

const FitCase kCases[] = {
    {"Label",
     [](QWidget &window, bool roomy) {
         auto *label = new QLabel(kText, &window);
         label->setGeometry(10, 10, roomy ? textWidth(*label) + 4 : textWidth(*label) / 2, 20);
     }},
    {"WrappedLabel",
     [](QWidget &window, bool roomy) {
         auto *label = new QLabel(kText + u' ' + kText, &window);
         label->setWordWrap(true);
         // Two lines in the width, one of them cut off below.
         label->setGeometry(10, 10, textWidth(*label) + 4, roomy ? 3 * label->fontMetrics().height() : label->fontMetrics().height());
     }},
    {"LabelOutOfItsWindow",
     [](QWidget &window, bool roomy) {
         auto *label = new QLabel(kText, &window);
         label->adjustSize();
         label->move(roomy ? 10 : window.width() - label->width() / 2, 10);
     }},
    {"LabelUnderAnEdit",
     [](QWidget &window, bool roomy) {
         auto *label = new QLabel(kText, &window);
         label->adjustSize();
         label->move(10, 10);
         auto *edit = new QLineEdit(&window);
         edit->setGeometry(roomy ? label->geometry().right() + 4 : 10 + label->width() / 2, 8, 80, 22);
     }},
    {"Button",
     [](QWidget &window, bool roomy) {
         auto *button = new QPushButton(kText, &window);
         button->setGeometry(10, 10, roomy ? button->sizeHint().width() : textWidth(*button) / 2, 25);
     }},
    {"CheckBox",
     [](QWidget &window, bool roomy) {
         auto *check = new QCheckBox(kText, &window);
         check->setGeometry(10, 10, roomy ? check->sizeHint().width() : textWidth(*check), 20);
     }},
    {"RadioButton",
     [](QWidget &window, bool roomy) {
         auto *radio = new QRadioButton(kText, &window);
         radio->setGeometry(10, 10, roomy ? radio->sizeHint().width() : textWidth(*radio), 20);
     }},
    {"GroupBoxTitle",
     [](QWidget &window, bool roomy) {
         auto *box = new QGroupBox(kText, &window);
         box->setGeometry(10, 10, roomy ? 2 * textWidth(*box) : textWidth(*box) / 2, 60);
     }},
    {"Tab",
     [](QWidget &window, bool roomy) {
         auto *tabs = new QTabWidget(&window);
         tabs->addTab(new QWidget, kText);
         tabs->addTab(new QWidget, kText);
         tabs->setUsesScrollButtons(false);
         tabs->setGeometry(10, 10, roomy ? window.width() - 20 : textWidth(*tabs), 100);
     }},
    {"ListRow",
     [](QWidget &window, bool roomy) {
         auto *list = new QListWidget(&window);
         list->addItem(kText);
         list->setGeometry(10, 10, roomy ? textWidth(*list) + 40 : textWidth(*list) / 2, 100);
     }},
    {"NameValueGridName",
     [](QWidget &window, bool roomy) {
         auto *grid = new vcl::ValueListEditor(&window);
         grid->addRow(kText, QStringLiteral("1"));
         grid->setGeometry(10, 10, 300, 100);
         grid->setColumnWidth(0, roomy ? textWidth(*grid) + 20 : textWidth(*grid) / 2);
     }},
};

class TextFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(TextFit, FindsTheCutTextAndPassesTheWholeOne)
{
    for (bool roomy : {true, false}) {
        QDialog window;
        window.resize(3 * textWidth(window) + 60, 200);
        GetParam().build(window, roomy);
        window.show();
        QTest::qWait(10);
        const std::vector<walk::CutText> cuts = walk::CutTexts(window);
        if (roomy) {
            for (const walk::CutText &cut : cuts)
                ADD_FAILURE() << "a whole text found cut: " << cut.widget.toStdString() << " " << cut.why.toStdString();
        } else {
            EXPECT_FALSE(cuts.empty()) << "the cut text was not found";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, TextFit, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FitCase> &info) { return std::string(info.param.name); });

TEST(TextFit, FindsAWindowOutsideTheAreaAndATitleTheFrameCuts)
{
    QWidget window;
    window.setWindowTitle(kText);
    window.setGeometry(100, 100, 120, 80);
    EXPECT_TRUE(walk::OutsideArea(window, QRect(0, 0, 800, 600)).isEmpty());
    EXPECT_FALSE(walk::OutsideArea(window, QRect(0, 0, 200, 600)).isEmpty());
    EXPECT_FALSE(walk::CutTitle(window).isEmpty());
    window.resize(600, 80);
    EXPECT_TRUE(walk::CutTitle(window).isEmpty());
}

} // namespace
