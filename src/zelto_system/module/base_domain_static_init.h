// The base domain every domain derives from, and the clock scope of instances that keep the base clock.
#pragma once

struct ZeltoSymbol_t;

// Registers the console variable zelto_save_execution_history, links the "BaseDomain" descriptor at the head of
// the domain list and makes the "DefaultTime" symbol. Runs once.
void ZeltoBaseDomain_StaticInit();
// The "DefaultTime" clock scope (made by ZeltoBaseDomain_StaticInit).
const ZeltoSymbol_t &ZeltoDefaultTimeClockScope();
