// The HTML document host: the write cycle, links through the navigation hook, and pages
// that can load nothing from outside themselves.
#include "platform/htmlview/HtmlView.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Clicks the text at document position `position` (inside a link).
void clickAt(HtmlView &view, int position)
{
    QTextCursor cursor(view.document());
    cursor.setPosition(position);
    const QPoint at = view.cursorRect(cursor).center() + QPoint(2, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
}

QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Fixture : ::testing::Test {
    Fixture()
    {
        view.resize(300, 200);
        view.show();
        view.setNavigationHook([this](const QString &url) {
            asked << url;
            return allow;
        });
    }
    HtmlView view;
    QStringList asked;
    bool allow = false;
};

} // namespace

TEST_F(Fixture, WriteCycleShowsThePageOnClose)
{
    view.write("<p>Hello ");
    view.write("<b>world</b></p>");
    EXPECT_EQ(view.toPlainText(), "");  // nothing shows before the close
    view.closeDocument();
    EXPECT_EQ(view.toPlainText(), "Hello world");

    // A new write starts a new page; clearing drops what was not yet shown.
    view.write("<p>dropped</p>");
    view.clearDocument();
    view.write("<p>Second</p>");
    EXPECT_EQ(view.toPlainText(), "Hello world");
    view.closeDocument();
    EXPECT_EQ(view.toPlainText(), "Second");
    view.closeDocument();  // a close without writes keeps the page
    EXPECT_EQ(view.toPlainText(), "Second");
}

TEST_F(Fixture, LinksGoToTheHookWithTheirAddress)
{
    view.write("<a href=\"about:blankRunMe\">run</a> <a href=\"http://example.org/x\">web</a> "
               "<a href=\"about:blank\">blank</a>");
    view.closeDocument();

    clickAt(view, 1);
    clickAt(view, 5);
    ASSERT_EQ(asked, QStringList({"about:blankRunMe", "http://example.org/x"}));
    EXPECT_EQ(view.toPlainText(), "run web blank");  // cancelled: the page stays
    EXPECT_TRUE(view.source().isEmpty());

    allow = true;
    clickAt(view, 6);  // an allowed web address loads nothing
    EXPECT_EQ(view.toPlainText(), "run web blank");
    clickAt(view, 10);  // the empty page
    EXPECT_EQ(asked.last(), "about:blank");
    EXPECT_EQ(view.toPlainText(), "");
}

TEST_F(Fixture, NavigateAsksTheHookFirst)
{
    view.write("<p>kept</p>");
    view.closeDocument();
    view.navigate("about:blank");
    EXPECT_EQ(asked, QStringList({"about:blank"}));
    EXPECT_EQ(view.toPlainText(), "kept");  // refused
    allow = true;
    view.navigate("about:blank");
    EXPECT_EQ(view.toPlainText(), "");
}

TEST_F(Fixture, OnlyImagesInsideThePageLoad)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("pic.png");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pngBytes());
    out.close();
    const QUrl fileUrl = QUrl::fromLocalFile(file);
    const QUrl dataUrl("data:image/png;base64," + QString::fromLatin1(pngBytes().toBase64()));
    const QUrl webUrl("http://127.0.0.1:9/pic.png");
    const QString html = QString("<img src=\"%1\"><img src=\"%2\"><img src=\"%3\">")
                             .arg(fileUrl.toString(), dataUrl.toString(), webUrl.toString());

    // A plain browser reads the local file: the page must not.
    QTextBrowser plain;
    plain.setHtml(html);
    EXPECT_TRUE(plain.document()->resource(QTextDocument::ImageResource, fileUrl).isValid());

    view.write(html);
    view.closeDocument();
    QTextDocument *doc = view.document();
    EXPECT_FALSE(doc->resource(QTextDocument::ImageResource, fileUrl).isValid());
    EXPECT_FALSE(doc->resource(QTextDocument::ImageResource, webUrl).isValid());
    EXPECT_FALSE(doc->resource(QTextDocument::StyleSheetResource, fileUrl).isValid());
    QImage shown;
    EXPECT_TRUE(shown.loadFromData(doc->resource(QTextDocument::ImageResource, dataUrl).toByteArray()));
    EXPECT_EQ(shown.size(), QSize(4, 4));
}

TEST_F(Fixture, ScriptsDoNotRun)
{
    view.write("<p>a</p><script>document.write('INJECTED');</script><p>b</p>");
    view.closeDocument();
    EXPECT_FALSE(view.toPlainText().contains("INJECTED"));
    EXPECT_TRUE(view.toPlainText().contains("a"));
}
