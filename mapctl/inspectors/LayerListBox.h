// The owner-drawn list of the layer editor: rows 20 pixels high drawn by paintLayerItem,
// a click signal for the mouse and for keyboard moves (as the class library's list gives
// it), a double-click signal, and a context menu that may be none. As in the class
// library's list only the left button chooses a row: the context menu opens over the row
// already chosen, so the highlighted row is always the one the click signal last told of.
#pragma once

#include "mapctl/inspectors/LayerListItem.h"

#include <QListWidget>
#include <QPointer>

#include <string>

#include <QMenu>

class LayerListBox : public QListWidget {
    Q_OBJECT
public:
    explicit LayerListBox(QWidget *parent = nullptr);

    // Appends a row with a Windows-1251 text.
    void addLayer(const std::string &text, LayerMark mark);
    LayerMark markAt(int row) const;
    std::string textAt(int row) const;

    void setPopupMenu(QMenu *menu) { menu_ = menu; }
    QMenu *popupMenu() const { return menu_; }

signals:
    void rowClicked();
    void rowDoubleClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QPointer<QMenu> menu_;
    // A left press on a row began the gesture that the release completes.
    bool choosing_ = false;
};
