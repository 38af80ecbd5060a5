// Builds every board table in start-up order. Safe to call more than once;
// tests and tools call it instead of the engine start-up.
#pragma once

void InitBoardTables();
