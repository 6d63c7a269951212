/*
 * Shows one coordinate of the map view's origin in degree, minute and second fields and passes the
 * user's edits on. Typ 1 is longitude and typ 2 latitude. ShowCoord carries the view's place into
 * the fields, while OfsChange tells the map to navigate. The eventsOn_ flag is off while code
 * fills the fields, so that showing a place does not start a new navigation.
 */
#include "mapctl/TMapNavigate.h"

#include "docmodel/TMapPage.h"
#include "mapctl/NavigatorSpinEdit.h"
#include "mapctl/TKivStrada.h"

#include <QLabel>

namespace {

QLabel *boldLabel(QWidget *parent, const QString &text, int left, int top, int pointSize = 0)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    if (pointSize > 0) font.setPointSize(pointSize);
    label->setFont(font);
    // Sized after the font is set, because bold or larger text needs more room.
    label->adjustSize();
    label->move(left, top);
    return label;
}

NavigatorSpinEdit *spinEdit(QWidget *parent, int left, int minimum, int maximum)
{
    auto *edit = new NavigatorSpinEdit(parent);
    edit->setRange(minimum, maximum);
    edit->setGeometry(left, 0, 50, edit->sizeHint().height());
    return edit;
}

} // namespace

TMapNavigate::TMapNavigate(QWidget *owner)
    : QWidget(owner),
      title_(boldLabel(this, QStringLiteral(" X="), 0, 5)),
      degrees_(spinEdit(this, 20, -179, 179)),
      minutes_(spinEdit(this, 80, 0, 59)),
      seconds_(spinEdit(this, 140, 0, 59))
{
    boldLabel(this, QString(QChar(0xB0)), 72, 0, 10);
    boldLabel(this, QStringLiteral("'"), 132, 0);
    boldLabel(this, QStringLiteral("'' "), 192, 0);
    // Comes after all children are placed. The right edge of a QRect is its last pixel, so a width
    // of 200 from 0 gives 199, hence the 1 added.
    setFixedSize(childrenRect().right() + 1, childrenRect().bottom() + 1);
    for (NavigatorSpinEdit *edit : {degrees_, minutes_, seconds_})
        edit->OnChange = [this] { OfsChange(); };
}

TMapNavigate::~TMapNavigate()
{
    if (!map_) return;
    // Detaches only if the map still names this navigator, so one that has taken its place stays.
    if (typ_ == 1 && map_->XNavigator() == this) map_->set_XNavigator(nullptr);
    if (typ_ == 2 && map_->YNavigator() == this) map_->set_YNavigator(nullptr);
}

TKivStrada *TMapNavigate::map() const
{
    return map_;
}

void TMapNavigate::setMap(TKivStrada *map)
{
    map_ = map;
}

void TMapNavigate::set_Typ(int typ)
{
    if (typ != 1 && typ != 2) return;
    typ_ = typ;
    title_->setText(typ == 1 ? QStringLiteral(" X=") : QStringLiteral(" Y="));
    // Minutes and seconds add up to 59 each, so these limits keep the value below 180 or 90
    // degrees: at most 179 59' 59" or 89 59' 59".
    const int limit = typ == 1 ? 179 : 89;
    // Narrowing the range can clamp the value, and that change is not the user's.
    eventsOn_ = false;
    degrees_->setRange(-limit, limit);
    eventsOn_ = true;
}

void TMapNavigate::ShowCoord()
{
    if (!map_) return;
    const TMapPage *page = map_->currentPage();
    if (!page) return;
    const MapPoint origin = page->GetViewCoord();
    // Longitude is worked out from both map coordinates, latitude from y alone.
    const DMS dms = typ_ == 1 ? page->LinearToLonDMS(origin.x, origin.y) : page->LinearToLatDMS(origin.y);
    write({dms.sign, dms.degrees, dms.minutes, dms.seconds});
}

void TMapNavigate::write(const Coordinate &c)
{
    eventsOn_ = false;
    // The sign goes along separately because an integer has no negative zero: for minus 0 degrees
    // 30 minutes the value is 0 and only the flag keeps the minus.
    degrees_->setSignedValue(c.sign < 0 ? -c.degrees : c.degrees, c.sign < 0);
    minutes_->setSignedValue(c.minutes, false);
    seconds_->setSignedValue(c.seconds, false);
    eventsOn_ = true;
}

void TMapNavigate::GetCoord(int *degrees, int *minutes, int *seconds) const
{
    *degrees = degrees_->value();
    *minutes = minutes_->value();
    *seconds = seconds_->value();
}

TMapNavigate::Coordinate TMapNavigate::GetSignedCoord() const
{
    const int d = degrees_->value();
    // Degrees come back without their sign, which is taken from the field's flag, so minus 0
    // degrees survives; GetCoord returns plain 0 for it.
    return {degrees_->isNegative() ? -1 : 1, d < 0 ? -d : d, minutes_->value(), seconds_->value()};
}

void TMapNavigate::SetCoord(int degrees, int minutes, int seconds)
{
    // The sign comes from degrees alone: -5, 30, 0 becomes sign -1 with 5 degrees, while 0 degrees
    // is written as positive.
    write({degrees < 0 ? -1 : 1, degrees < 0 ? -degrees : degrees, minutes, seconds});
}

void TMapNavigate::OfsChange()
{
    if (!eventsOn_) return;
    // An attached map takes the change itself; OnNavigateChange is called only without one.
    if (map_) map_->Navigate();
    else if (OnNavigateChange) OnNavigateChange(this);
}
