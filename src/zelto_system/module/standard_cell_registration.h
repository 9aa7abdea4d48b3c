// The standard cells' registration: their cell-class nodes and their inflow tables for the domain "BaseDomain".
#pragma once

// Links, in their fixed order, the class node and the binding node of each standard cell class the module has
// (the five entry cells carry no inflow records), and publishes ZeltoCursorCancelPriority_t to the type services.
// Runs once.
void ZeltoStandardCells_Register();
