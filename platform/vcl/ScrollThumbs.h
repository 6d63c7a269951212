// Scroll bars whose thumb is a solid block darker than its track. The default look draws the
// thumb lighter than the track, so a long thumb (a view a little smaller than what it shows)
// reads as the track and the short track beside it as the thumb: the bar then seems to say
// the view is at the bottom while it is at the top.
#pragma once

class QAbstractScrollArea;
class QScrollBar;

namespace vcl {

// Gives `bar`, or both bars of `area`, that look; the rest of each bar is drawn as before.
void UseSolidScrollThumb(QScrollBar &bar);
void UseSolidScrollThumbs(QAbstractScrollArea &area);

} // namespace vcl
