#pragma once
// The signals that ask a program to end (SIGTERM at a logout or a shutdown,
// SIGHUP when its terminal closes, SIGINT for Ctrl+C) are taken as a close of
// the window: the backends turn each into a Terminate message, and the engine
// ends as after a confirmed close, writing the player's files first. A second
// SIGINT that comes before the first was taken ends the program at once, for
// a run that no longer takes its messages.

// Catches the three signals from now on. Called first thing in main, before
// any thread starts; started programs get the default handling back (exec).
void CatchTerminationSignals();
// True once for each arrival of one of them since the last call.
bool TakeTerminationSignal();
// Whether one has arrived and not been taken yet (a modal dialog ends on it).
bool TerminationSignalPending();
