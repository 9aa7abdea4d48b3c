// The records the turtle-graphics domain links into the module's lists.
#pragma once

// Links the domain, its binding tables and its Go hook, and installs the system's maker of turtle instances. Runs
// once; later calls do nothing.
void ZeltoTurtleGraphics_StaticInit();
