// The top-level widget of one script form: what it shows by the form's Type, its frame
// and placement by show mode, and the calls into scripts it makes for links and clicks.
// Its position rule centres it on the main window when it is first shown, unless the form
// was given a position; destroyed from outside, it leaves its bounds with the form.
// It stays alive while such a call runs (the script may let the window go: it is then
// freed only after the event that made the call has returned).
#pragma once

#include "docmodel/TMapForms.h"
#include "platform/vcl/VclAlign.h"

#include <QWidget>

class HtmlView;
class QEventLoop;
class QLabel;

class FormWidget : public QWidget {
public:
    explicit FormWidget(TMapForm &form);
    ~FormWidget() override;

    // The form lets its window go: hidden now, freed now or once the running call returns.
    void release();

    void setCaption(const std::string &caption);
    void setContent(const std::string &code);
    // Bounds are clamped to what a window can have.
    void place(const FormBounds &bounds);
    FormBounds bounds() const;
    void showByMode(std::int32_t mode);

    HtmlView *htmlView() const { return html_; }
    QLabel *label() const { return label_; }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    enum class Border { Dialog, Sizeable, None };

    // Runs `call` (which may run a script) with the form and this window kept alive.
    template <class Call>
    auto dispatch(Call call);
    bool followLink(const QString &url);
    // Turns the widget into a top-level window with that border, or (with `dock`) into a
    // borderless child of `dock`; the bounds stay.
    void setFrame(Border border, QWidget *dock);
    void showModal(Border border);
    void showModeless(Border border);
    void showAtCursor();
    void showDocked(vcl::TAlign align);
    // The position rule, applied once before the first show of a framed window.
    void placeByRule();

    TMapForm *form_;
    HtmlView *html_ = nullptr;
    QLabel *label_ = nullptr;
    Border border_ = Border::Sizeable;
    bool closeOnDeactivate_ = false;
    bool shownBefore_ = false;
    bool centreOnShow_ = false;
    int dispatching_ = 0;
    // Released by its form while a call was dispatching: deleted once the last one returns.
    bool releasePending_ = false;
    QEventLoop *modalLoop_ = nullptr;
};
