// Shared pieces of the inspector tests: a counted holder, the dialogs answered by a test
// through the real dialog library, and clicks on list rows.
#pragma once

#include "ModalDriver.h"
#include "tests/support/DialogButtons.h"
#include "tests/support/DialogSequence.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Holds the first reference of a script object and releases it at the end of the scope.
template <class T>
struct Owned {
    T *p;
    explicit Owned(T *object) : p(object) {}
    Owned(const Owned &) = delete;
    ~Owned() { if (p) p->Release(); }
    T *operator->() const { return p; }
    T *get() const { return p; }
};

inline QString utf(const char *text) { return QString::fromUtf8(text); }

// Fails the test when a dialog shows up while it lives.
class NoDialog {
public:
    NoDialog()
        : driver([](QDialog &d) {
              ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
              d.reject();
          })
    {
    }

private:
    ModalDriver driver;
};

inline QPoint rowCentre(QListWidget *list, int row)
{
    return list->visualItemRect(list->item(row)).center();
}

inline void clickRow(QListWidget *list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

inline void doubleClickRow(QListWidget *list, int row)
{
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}
