#pragma once
// WorkerSessionFn: how a run with several workers gets each worker's
// database session. The run's owner gives the function; the run calls it
// once per worker, on the thread that owns the run, before the workers
// start: `worker` counts from 0. It returns a connected session, which the
// worker owns for the run, or null with `error` saying why (that worker
// then takes no part: its scans go to the others; when no worker gets a
// session the run reads on its main session alone). A worker's lookup
// session is connected like its main session, with that session's
// connection.
//
// The default of the application connects a new session with the main
// session's connection; a project of several cluster nodes spreads the
// workers over its reachable nodes.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CDB;

using WorkerSessionFn = std::function<std::unique_ptr<CDB>(size_t worker, std::string& error)>;
