#include "platform/htmlview/HtmlView.h"

#include "platform/htmlview/ImageFetcher.h"
#include "platform/htmlview/PageImageHandler.h"

#include <QAbstractTextDocumentLayout>
#include <QByteArray>
#include <QTextDocument>
#include <QUrl>

namespace {

QUrl &imageOrigin()
{
    static QUrl origin;
    return origin;
}

// Whether `url` is an address of the allowed origin: its scheme, host, port and path, any
// query, and no user name.
bool fromImageOrigin(const QUrl &url)
{
    const QUrl &origin = imageOrigin();
    return !origin.isEmpty() && url.scheme() == origin.scheme() && url.host() == origin.host() &&
           url.port() == origin.port() && url.path() == origin.path() && url.userInfo().isEmpty();
}

// The page's document loads only what the page carries itself, and the images of the one
// allowed origin: an image given as a data: address decodes here; style sheets and images
// from files, the network or resources stay unloaded.
class SelfContainedDocument : public QTextDocument {
public:
    explicit SelfContainedDocument(QObject *parent)
        : QTextDocument(parent), images_([this] { markContentsDirty(0, characterCount()); })
    {
        // Qt's own handler would open an address it was given nothing for as a file name.
        documentLayout()->registerHandler(QTextFormat::ImageObject, new PageImageHandler(this));
    }

    // A new page fetches its images anew.
    void forgetImages() { images_.forget(); }

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource) return {};
        if (fromImageOrigin(name)) {
            const QImage image = images_.image(name);
            return image.isNull() ? QVariant() : QVariant(image);
        }
        if (name.scheme() != QLatin1String("data")) return {};
        const QByteArray address = name.toEncoded(QUrl::RemoveScheme);
        const qsizetype comma = address.indexOf(',');
        if (comma < 0) return {};
        const QByteArray payload = QByteArray::fromPercentEncoding(address.mid(comma + 1));
        return address.left(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
    }

private:
    ImageFetcher images_;
};

} // namespace

void HtmlView::setImageOrigin(const QUrl &origin)
{
    imageOrigin() = origin;
}

HtmlView::HtmlView(QWidget *parent) : QTextBrowser(parent)
{
    setDocument(new SelfContainedDocument(this));
    // Links never navigate by themselves: each goes through navigate() and the hook.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this,
            [this](const QUrl &url) { navigate(url.toString()); });
}

void HtmlView::navigate(const QString &url)
{
    if (hook_ && !hook_(url)) return;
    if (url == QLatin1String(kBlankPage)) {
        pending_.clear();
        writing_ = false;
        showPage(QString());
    }
}

void HtmlView::write(const QString &text)
{
    if (!writing_) {
        pending_.clear();
        writing_ = true;
    }
    pending_ += text;
}

void HtmlView::closeDocument()
{
    if (!writing_) return;
    writing_ = false;
    showPage(std::exchange(pending_, QString()));
}

void HtmlView::showPage(const QString &html)
{
    static_cast<SelfContainedDocument *>(document())->forgetImages();
    setHtml(html);
}
