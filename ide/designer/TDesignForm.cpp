#include "ide/designer/TDesignForm.h"

#include "platform/vcl/VclColor.h"

#include <QChildEvent>
#include <QPainter>

namespace {

class OverlayPane : public QWidget {
public:
    explicit OverlayPane(TDesignForm *form) : QWidget(form), form_(form)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!form_->OnPaint) return;
        QPainter painter(this);
        form_->OnPaint(painter);
    }

private:
    TDesignForm *form_;
};

} // namespace

TDesignForm::TDesignForm(QWidget *parent) : QWidget(parent)
{
    // A form's face, whatever the background it lies on.
    setAutoFillBackground(true);
    QPalette face = palette();
    face.setColor(QPalette::Window, vcl::ToQColor(vcl::clBtnFace));
    setPalette(face);
    VCForm = new OverlayPane(this);
    VCForm->setGeometry(rect());
}

bool TDesignForm::event(QEvent *event)
{
    // Every control placed on the form goes below the pane.
    if (event->type() == QEvent::ChildAdded && VCForm && static_cast<QChildEvent *>(event)->child() != VCForm)
        VCForm->raise();
    return QWidget::event(event);
}

void TDesignForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    VCForm->setGeometry(rect());
    if (OnResize) OnResize();
}
