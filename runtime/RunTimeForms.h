// The run-time's designed forms: they build their windows, and the ActiveX controls they
// hold are live when they name one of our own control classes (the map view, the code
// editor), as in the environment.
#pragma once

// Called once at start-up, before any form is shown.
void InstallRunTimeForms();
