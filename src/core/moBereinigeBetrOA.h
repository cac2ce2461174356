#pragma once

// Computes the status field of every client record anew from the episode file.
void bereinigeBetrOA();
