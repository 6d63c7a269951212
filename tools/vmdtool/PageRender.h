// vmdtool render: paints a page of a document file into a PNG as the map view shows it.
#pragma once

#include <QStringList>

// Arguments after "render": IN OUT.png [--page N] [--size WxH]. Returns the exit code.
int RenderPage(const QStringList &args);
