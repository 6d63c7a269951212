#include "platform/htmlview/HtmlView.h"

#include <QByteArray>
#include <QTextDocument>
#include <QUrl>

namespace {

// The page's document loads only what the page carries itself: an image given as a data:
// address decodes here; style sheets and images from files, the network or resources stay
// unloaded (the document's own fall-back would read local files, so it is never reached).
class SelfContainedDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("data"))
            return {};
        const QByteArray address = name.toEncoded(QUrl::RemoveScheme);
        const qsizetype comma = address.indexOf(',');
        if (comma < 0) return {};
        const QByteArray payload = QByteArray::fromPercentEncoding(address.mid(comma + 1));
        return address.left(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
    }
};

} // namespace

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
        setHtml(QString());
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
    setHtml(pending_);
    pending_.clear();
}

