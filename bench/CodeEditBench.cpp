// Code editor on a body of 100,000 lines: typing one character at the end and in the
// middle (the text model plus the highlighter's line states), and the repaint of a view of
// 60 rows. Each must stay within 5 ms.
#include "codeedit/KivQuillpad.h"
#include "codeedit/TextAreaPainter.h"

#include "platform/gdi/ImageDc.h"
#include "bench/QtBenchmarkMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int kLines = 100000;
constexpr int kRows = 60;

std::string makeBody()
{
    const char *pattern[] = {
        "function step(i) {",
        "    var total = i * 12 + 3; // running sum",
        "    if (total > 100) return \"big\";",
        "    /* a comment",
        "       over two lines */",
        "    for (var k = 0; k < 10; k++) total += k;",
        "    return total;",
        "}",
    };
    std::string body;
    body.reserve(size_t(kLines) * 40);
    for (int i = 0; i < kLines; ++i) {
        if (i) body += "\r\n";
        body += pattern[i % 8];
    }
    return body;
}

const std::string &body()
{
    static const std::string text = makeBody();
    return text;
}

struct Document {
    CodeEditModel model;
    BlockCommentStates states{model.lines()};
    Document()
    {
        states.setSyntax(Syntax::forLanguage(kLanguageJScript));
        model.setViewSize(kRows, 100, kRows + 5);
        model.set_Body(body());
        states.startsInComment(kLines - 1);
    }
};

// Types at `line` and brings the line states up to date, as the next paint needs them.
void typeAt(benchmark::State &state, int line)
{
    Document doc;
    const int length = int(doc.model.lines().text(line).size());
    for (auto _ : state) {
        doc.model.setState({line, length}, 0, 0, std::max(line - kRows / 2, 0), 0);
        doc.model.typeChar('x');
        benchmark::DoNotOptimize(doc.states.startsInComment(line + 1));
        state.PauseTiming();
        doc.model.backspace();
        doc.states.startsInComment(line + 1);
        state.ResumeTiming();
    }
}

void BM_TypeAtEnd(benchmark::State &state) { typeAt(state, kLines - 1); }
void BM_TypeInMiddle(benchmark::State &state) { typeAt(state, kLines / 2); }

void BM_Repaint60Rows(benchmark::State &state)
{
    Document doc;
    doc.model.setState({kLines / 2, 0}, 0, 0, kLines / 2 - 3, 0);
    QImage frame(800, kRows * kDefaultFontSize, QImage::Format_RGB32);
    ClassColors colors{};
    for (int i = 0; i < kColorClassCount; ++i) colors[size_t(i)] = defaultClassColor(i);
    for (auto _ : state) {
        gdi::ImageDc dc(frame);
        TextAreaPainter painter(dc, kDefaultFontSize);
        painter.paint(doc.model, doc.states, colors, {816, kRows * kDefaultFontSize + 80});
        benchmark::DoNotOptimize(frame.bits());
    }
}

// The whole keystroke in the control: the edit, the repaint of a 60-row view, the bars.
void BM_KeystrokeInControl(benchmark::State &state)
{
    TKivQuillpad editor;
    editor.set_Language(kLanguageJScript);
    editor.resize(816, kRows * kDefaultFontSize + 80);
    editor.set_Body(body());
    // Scrolls to the middle of the text and clicks into the first row in view.
    editor.set_MarkLine(kLines / 2);
    QMouseEvent click(QEvent::MouseButtonPress, QPointF(200, editor.titleHeight() + 2), QPointF(),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&editor, &click);
    if (editor.model().caret().line < kLines / 4) state.SkipWithError("the caret is not in the middle");
    QKeyEvent type(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    for (auto _ : state) QApplication::sendEvent(&editor, &type);
}

} // namespace

BENCHMARK(BM_TypeAtEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypeInMiddle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Repaint60Rows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeystrokeInControl)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksUnder<QApplication>(argc, argv);
}
