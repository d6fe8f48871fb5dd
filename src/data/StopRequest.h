#pragma once
// The program has been asked to stop (a termination signal). From then on the windows close
// as with Cancelar and keep nothing they hold: a save that runs after a window closes looks
// here first, and a question asked on the way out is answered "Não" without being shown.
// Set once on the user-interface thread; never cleared in a run.
bool StopRequested();
void RequestStop();
// Tests run several stops in one process.
void ResetStopRequestForTests();
