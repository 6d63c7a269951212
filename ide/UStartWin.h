// TStartForm: the round splash window shown while the program starts. The object-model
// inspector advances its gauge while it reads the object-model description; the editor
// window closes it when it is shown. It stays alive after closing, since later loads of
// the inspector's tree still drive the gauge.
#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// The thin horizontal progress bar of the splash window: no border, no text.
class TGauge : public QWidget {
public:
    explicit TGauge(QWidget *owner = nullptr);

    QColor ForeColor;
    QColor BackColor;
    int MaxValue() const { return maxValue_; }
    void setMaxValue(int value);
    int Progress() const { return progress_; }
    void setProgress(int value);
    // Adds to the progress and repaints at once: start-up blocks the event loop meanwhile.
    void AddProgress(int value) { setProgress(progress_ + value); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int maxValue_ = 100;
    int progress_ = 0;
};

class TStartForm : public QWidget {
public:
    // `major` and `minor` are the main window's version texts.
    TStartForm(const QString &major, const QString &minor, QWidget *owner = nullptr);

    TGauge *Gauge() const { return gauge_; }
    QLabel *VersionLabel() const { return versionLabel_; }

private:
    void FormCreate(const QString &major, const QString &minor);

    TGauge *gauge_;
    QLabel *versionLabel_;
};
