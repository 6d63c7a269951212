// The HTML document host: the write cycle, links through the navigation hook, and pages
// that can load nothing from outside themselves but the images of the allowed origin.
#include "platform/htmlview/HtmlView.h"

#include "tests/mapctl/LocalHttpServer.h"
#include "tests/support/Pictures.h"

#include <QFile>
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

// Whether the view shows a pixel of that colour.
bool shows(HtmlView &view, QColor colour)
{
    return ShowsColour(*view.viewport(), colour);
}

// Writes a small PNG of that colour as the file `name` in `dir`; returns its path.
QString pictureFile(const QTemporaryDir &dir, const QString &name, QColor colour)
{
    const QString path = dir.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(PngOf(colour));
    return path;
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
    const QString file = pictureFile(dir, "pic.png", Qt::red);
    const QUrl fileUrl = QUrl::fromLocalFile(file);
    const QUrl dataUrl("data:image/png;base64," + QString::fromLatin1(PngOf(Qt::red).toBase64()));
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

TEST_F(Fixture, APageReadsNoFileThatItNamesAsAPath)
{
    QTemporaryDir dir;
    const QString file = pictureFile(dir, "green.png", Qt::green);
    const QString html = QString("<p><img src=\"%1\" width=\"40\" height=\"40\"> <img src=\"%1\"></p>"
                                 "<table background=\"%1\" width=\"200\"><tr><td height=\"60\">x</td></tr></table>")
                             .arg(file);

    // A plain browser's image handler opens the name as a file: the page must not.
    QTextBrowser plain;
    plain.resize(300, 200);
    plain.setHtml(html);
    plain.show();
    EXPECT_TRUE(ShowsColour(*plain.viewport(), Qt::green));

    view.write(html);
    view.closeDocument();
    EXPECT_FALSE(shows(view, Qt::green));
}

TEST_F(Fixture, ImagesOfTheAllowedOriginAloneAreFetched)
{
    LocalHttpServer server;
    server.body = PngOf(Qt::blue);
    const QString allowed = server.url("/blob?0&0");
    const QString html = QString("<p><img src=\"%1\" width=\"30\" height=\"30\"><img src=\"%2\"><img src=\"%3\"></p>")
                             .arg(allowed, server.url("/other.png"), server.url("/blob?1&0").replace("127.0.0.1", "u@127.0.0.1"));

    // No origin: nothing is asked for.
    view.write(html);
    view.closeDocument();
    QTest::qWait(200);
    EXPECT_EQ(server.requests, 0);
    EXPECT_FALSE(shows(view, Qt::blue));

    HtmlView::setImageOrigin(QUrl(server.url("/blob")));
    view.write(html);
    view.closeDocument();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(view, Qt::blue); }, 10000));
    EXPECT_EQ(server.paths, (QList<QByteArray>{"/blob?0&0"}));
    // Laid out again, the page keeps what came and asks nothing more.
    view.resize(320, 220);
    QTest::qWait(100);
    EXPECT_EQ(server.requests, 1);

    // A new page asks again; a refused address is never asked twice.
    server.status = 404;
    view.write(html);
    view.closeDocument();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.requests == 2; }, 10000));
    view.resize(300, 200);
    QTest::qWait(200);
    EXPECT_EQ(server.requests, 2);
    EXPECT_FALSE(shows(view, Qt::blue));
    HtmlView::setImageOrigin({});
}
