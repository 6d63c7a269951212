// The HTML document host of the program's HTML windows. A page is written into it as text
// (clear, write, close, as a browser document is written) and shown by QTextBrowser: no
// scripts run, and nothing is loaded from outside the page (files, the network and
// resources are refused; images embedded as data: addresses show, and so do images from
// the one image origin the program allows, fetched over HTTP). Every navigation,
// a clicked link included, is first handed to the navigation hook, which lets it go on or
// cancels it; "about:blank" (the empty page) is the one address the host itself loads.
#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

class HtmlView : public QTextBrowser {
public:
    // Answers true to let the navigation to `url` go on.
    using NavigationHook = std::function<bool(const QString &url)>;

    static constexpr const char *kBlankPage = "about:blank";

    explicit HtmlView(QWidget *parent = nullptr);

    // Images whose address has the scheme, host, port and path of `origin` (any query) are
    // fetched and shown, in every view of the program; an empty origin (the default) allows
    // none. The run-time allows its blob server's address while it serves.
    static void setImageOrigin(const QUrl &origin);

    // Without a hook every navigation goes on.
    void setNavigationHook(NavigationHook hook) { hook_ = std::move(hook); }
    // Asks the hook; an allowed "about:blank" shows the empty page, an allowed other address
    // loads nothing (the host reaches no files and no network).
    void navigate(const QString &url);

    // The document's write cycle: clearDocument drops what was written and not yet shown,
    // write adds text (the first write after a close starts a new page), closeDocument
    // shows the page written.
    void clearDocument() { pending_.clear(); }
    void write(const QString &text);
    void closeDocument();

private:
    void showPage(const QString &html);

    NavigationHook hook_;
    QString pending_;
    bool writing_ = false;
};
