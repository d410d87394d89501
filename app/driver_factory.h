#pragma once

#include "app/installation_settings.h"
#include "usb_link/ftdi_driver.h"

#include <memory>

// The one place that chooses and creates the driver backend.
std::unique_ptr<usb::Driver> createDriver(const InstallationSettings &settings);
