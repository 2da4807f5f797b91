#pragma once
// The planner statistics of the work tables (AUX_...) of an embedded database.
//
// The work tables hold the rows of every workstation, each one's keyed by its station
// column, and are emptied and filled again all day: statistics taken when one
// station's rows were the whole table would tell the planner that the station column
// does not narrow anything, and its lookups and updates would read the whole table
// once other stations' rows are there. Their statistics are fixed instead: each
// index's first column looks selective (a thousand rows a value among a million, ten
// times fewer per value of each further column), whatever the table held when the
// engine last gathered statistics.
#include "platform/ado/ado.h"

// Fixes the work tables' statistics on the open embedded connection `cn` and has it
// read them again. Written only when they differ; nothing on a server connection, on
// a read-only database, inside a transaction or while another workstation holds the
// write lock (the next opening fixes them). True when written.
bool FijarEstadisticasEstaciones(ado::Connection& cn);
