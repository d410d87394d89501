#pragma once

// A firmware_5 run through the simulated bootloader at line rate, against its floor.
void benchFirmwareRun();
