// Shared pieces of the marks dialog tests: modal windows answered by a test (also one inside
// another), a document whose comms use the comm-mark library in every way, and mouse events
// with buttons held.
#pragma once

#include "docmodel/TMapComm.h"
#include "docmodel/TMapCommLevels.h"
#include "docmodel/TMapCommStatus.h"
#include "docmodel/TMapComms.h"
#include "docmodel/TMapDocument.h"
#include "docmodel/TMapMark.h"
#include "docmodel/TMapMarks.h"
#include "docmodel/TMapPage.h"
#include "docmodel/TMapPages.h"
#include "docmodel/TObjectParam.h"
#include "platform/com/Com.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Answers the first modal dialog of type D (and of the title, when one is given) that shows up
// while it lives, leaving others to other answerers: a window opened from inside another's
// answer gets its own. A dialog never shown, or one left open past the limit, fails the test.
template <class D>
class Answer {
public:
    explicit Answer(std::function<void(D &)> answer, QString title = {})
        : answer_(std::move(answer)), title_(std::move(title))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        clock_.start();
    }
    ~Answer() { EXPECT_TRUE(answered_) << "a dialog was not shown"; }
    bool answered() const { return answered_; }

private:
    void poll()
    {
        auto *dialog = dynamic_cast<D *>(QApplication::activeModalWidget());
        if (clock_.elapsed() > 10000) {
            timer_.stop();
            if (dialog && !answered_) {
                ADD_FAILURE() << "a dialog was left open";
                dialog->reject();
            }
            return;
        }
        if (!dialog || !dialog->isVisible() || answered_) return;
        if (!title_.isEmpty() && dialog->windowTitle() != title_) return;
        answered_ = true;
        timer_.stop();
        answer_(*dialog);
    }

    std::function<void(D &)> answer_;
    QString title_;
    bool answered_ = false;
    QTimer timer_;
    QElapsedTimer clock_;
};

// The text of every label of a dialog, joined.
inline QString labelsOf(QDialog &d)
{
    QString all;
    for (QLabel *l : d.findChildren<QLabel *>()) all += l->text() + u'|';
    return all;
}

// A mouse move as the window system sends it, with buttons held.
inline void moveWith(QWidget *widget, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// A document whose comm-mark library holds `marks` marks, each with a GUID and one rectangle
// of its own size, and whose comms use them as a device's mark, a line's fill mark and a
// state's mark, on two pages and in the comm library.
struct MarkedDocument {
    TMapDocument *doc;
    TMapMarks &marks;

    // Fills `into` (a reference is taken), or a new document.
    explicit MarkedDocument(int count = 6, TMapDocument *into = nullptr)
        : doc(into ? into : new TMapDocument), marks(*doc->commMarks())
    {
        if (into) into->AddRef();
        for (int i = 0; i < count; ++i) {
            TMapMark *mark = marks.get_Items(marks.Add());
            mark->AddFigure(2, 0, 0, 10 + i, 10 + i, 0, 0, 0, 0, 0, 0x0000FF, 1);
            mark->values()->SetValue(TMapMarks::kGuid, GuidToString(CoCreateGuid()));
        }
        while (doc->pages()->get_Count() < 2) doc->pages()->Add();
    }
    ~MarkedDocument() { doc->Release(); }

    TMapComms &layerOf(TMapCommLevels &levels)
    {
        if (levels.get_Count() == 0) levels.Add();
        return *levels.get_Layer(0);
    }
    TMapComm *device(TMapCommLevels &levels, int mark)
    {
        TMapComms &comms = layerOf(levels);
        TMapComm *c = comms.get_CommObject(comms.Add());
        c->AddNode(10, 10);
        c->set_MarkIndex(mark);
        return c;
    }
    TMapComm *line(TMapCommLevels &levels, int fillMark)
    {
        TMapComms &comms = layerOf(levels);
        TMapComm *c = comms.get_CommObject(comms.Add());
        c->AddNode(0, 0);
        c->AddNode(50, 0);
        c->set_FillMarkIndex(fillMark);
        return c;
    }
    // A device whose only use of `stateMark` is a state record; it shows `mark`.
    TMapComm *stateDevice(TMapCommLevels &levels, int mark, int stateMark)
    {
        TMapComm *c = device(levels, stateMark);
        c->SaveState();
        c->set_MarkIndex(mark);
        return c;
    }
    TMapCommLevels &page(int p) { return *doc->pages()->get_Page(p)->commLevels(); }
    TMapCommLevels &library() { return *doc->commLibrary(); }

    std::string guidOf(int index) const
    {
        const TMapMark *mark = marks.get_Items(index);
        return mark ? mark->values()->GetValue(TMapMarks::kGuid) : std::string("none");
    }
    // Every comm's marks by GUID: mark, fill mark, then each state's mark.
    std::vector<std::vector<std::string>> usesByGuid() const
    {
        std::vector<std::vector<std::string>> all;
        const auto collect = [&](const TMapCommLevels &levels) {
            for (int l = 0; l < levels.get_Count(); ++l)
                for (int i = 0; i < levels.get_Layer(l)->get_Count(); ++i) {
                    const TMapComm &c = *levels.get_Layer(l)->get_CommObject(i);
                    std::vector<std::string> uses{guidOf(c.get_MarkIndex()), guidOf(c.get_FillMarkIndex())};
                    for (int s = 0; s < c.states()->get_Count(); ++s) uses.push_back(guidOf(c.states()->GetMarkIndex(s)));
                    all.push_back(uses);
                }
        };
        for (int p = 0; p < doc->pages()->get_Count(); ++p) collect(*doc->pages()->get_Page(p)->commLevels());
        collect(*doc->commLibrary());
        return all;
    }
};
