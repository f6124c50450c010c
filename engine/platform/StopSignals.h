// SIGINT, SIGTERM and SIGHUP as a request to quit: the run then ends the normal way, with
// OnApplicationQuit (the game saves there), instead of being cut off where it stands. Each backend
// catches them from its start to its shutdown and polls the flag once a frame.
#pragma once

namespace engine {

void CatchStopSignals();
void ReleaseStopSignals();  // the default actions again
bool StopSignalled();

}  // namespace engine
