// The designer form: the borderless surface inside the designer's scroll box that holds the
// designer controls of the form being designed. A transparent pane over the controls
// (`VCForm`) is where the designer draws its selection frame, so the frame shows above
// the controls it surrounds; the pane lets every mouse event through.
#pragma once

#include <QWidget>

#include <functional>

class QPainter;

class TDesignForm : public QWidget {
public:
    explicit TDesignForm(QWidget *parent);

    // Paints over the controls, in the form's coordinates.
    std::function<void(QPainter &)> OnPaint;
    // Runs after every change of size.
    std::function<void()> OnResize;

    QWidget *VCForm = nullptr;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
