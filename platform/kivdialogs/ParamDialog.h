// The described dialog: a modal dialog of the given client size built from the elements of a
// description, whose data elements show the caller's data block and, after a close by a
// button with code 1, write back the fields the user changed. Data elements whose field lies
// outside the block are left out; the window frame and Escape close it with code 0.
#pragma once

#include "platform/kivdialogs/DataBlock.h"
#include "platform/kivdialogs/DialogDescription.h"

#include <QDialog>

#include <vector>

namespace kivdialogs {

class ParamDialog : public QDialog
{
public:
    ParamDialog(const QString &caption, const std::vector<DialogElement> &elements,
                DataBlock block, int width, int height, QWidget *parent = nullptr);

    // Shows the dialog modally and returns the code of the button that closed it.
    int run();

private:
    struct Field
    {
        ElementKind kind;
        std::int32_t offset;
        QWidget *widget;
        QVariant initial; // the value shown when the dialog opened
    };

    void addElements(const std::vector<DialogElement> &elements, QWidget *parent);
    QWidget *makeWidget(const DialogElement &e, QWidget *parent);
    QWidget *makeDataWidget(const DialogElement &e, QWidget *parent);
    QVariant fieldValue(const Field &field) const;
    void writeBack();

    DataBlock m_block;
    std::vector<Field> m_fields;
    bool m_hasDefault = false;
};

} // namespace kivdialogs
