// A page control whose tabs are as wide as the class library draws them: the caption in the
// narrow interface face and a few pixels either side. Qt's styles pad tabs much more, so a
// narrow tool window would otherwise cut its last tab.
#pragma once

#include <QTabWidget>

namespace vcl {

class PageControl : public QTabWidget
{
public:
    explicit PageControl(QWidget *parent = nullptr);
};

} // namespace vcl
