// Small helpers for tests that answer a modal dialog: click one of its buttons by caption, read
// what its labels say.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

// Clicks the dialog's button with that caption; rejects the dialog when there is none.
inline void clickButton(QDialog &d, const QString &caption)
{
    for (QPushButton *b : d.findChildren<QPushButton *>())
        if (b->text() == caption) {
            QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
    ADD_FAILURE() << "no button " << caption.toStdString();
    d.reject();
}

// The texts of every label of a dialog, joined; for checking what a box said.
inline QString dialogText(QDialog &d)
{
    QString all;
    for (QLabel *l : d.findChildren<QLabel *>()) all += l->text() + u'|';
    return all;
}
