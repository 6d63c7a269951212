// A panel that shows and takes one geographic coordinate of the map view's top-left corner
// in degrees, minutes and seconds: type 1 the longitude (" X="), type 2 the latitude
// (" Y="). A change typed by the user moves the attached map; panning the map updates it.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class NavigatorSpinEdit;
class QLabel;
class TKivStrada;

class TMapNavigate : public QWidget {
public:
    // A coordinate with its sign apart, so that -0°30' keeps it.
    struct Coordinate {
        int sign = 1;
        int degrees = 0;
        int minutes = 0;
        int seconds = 0;
    };

    explicit TMapNavigate(QWidget *owner = nullptr);
    ~TMapNavigate() override;

    int NavigatorTyp() const { return typ_; }
    // 1: " X=", degrees -179..179; 2: " Y=", -89..89; other values are ignored.
    void set_Typ(int typ);

    // The map view this panel follows and moves; set by the view's set_X/YNavigator.
    TKivStrada *map() const;
    void setMap(TKivStrada *map);

    // Shows the coordinate of the map's view origin; the map does not move.
    void ShowCoord();
    // The three values; the degrees of "-0" read 0.
    void GetCoord(int *degrees, int *minutes, int *seconds) const;
    // The values with the sign of the degrees text.
    Coordinate GetSignedCoord() const;
    // Writes the three values; the map does not move.
    void SetCoord(int degrees, int minutes, int seconds);

    // Fired on a user change when no map is attached.
    std::function<void(TMapNavigate *sender)> OnNavigateChange;

    QLabel *titleLabel() const { return title_; }
    NavigatorSpinEdit *degreesEdit() const { return degrees_; }
    NavigatorSpinEdit *minutesEdit() const { return minutes_; }
    NavigatorSpinEdit *secondsEdit() const { return seconds_; }

private:
    void OfsChange();
    void write(const Coordinate &c);

    QLabel *title_;
    NavigatorSpinEdit *degrees_;
    NavigatorSpinEdit *minutes_;
    NavigatorSpinEdit *seconds_;
    QPointer<TKivStrada> map_;
    int typ_ = 1;
    bool eventsOn_ = true;
};
