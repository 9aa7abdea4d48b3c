// The call plan of an invoke binding: its register plan checked once against the register types of the chunk its
// instruction is in, so that a call from a frame of that chunk binds its frames without asking about types again.
//
// Rules to keep:
//  - a call plan gives what reading the register map gives at each call, or there is none: an argument is planned
//    only when it goes in place (the register's type is the parameter's, or an array where any array will do) or
//    wrapped in a variant for a variant parameter; anything that converts, or that only the type services can
//    judge, leaves the call site to the register map;
//  - results are planned in place only for types equal or taken without the type services; a result of the same kind
//    but another element or name is asked about at each call (the type services may change their answer).
#pragma once

struct CZelto_Chunk;
struct ZeltoInvokeBindingArgs_t;

// Makes args' call plan for calls from frames of the chunk (args built for its binding, with its register plan).
// Without a register plan, or with a register of another type than the plan can pass, args keeps no call plan.
void ZeltoBuildInvokeCallPlan( ZeltoInvokeBindingArgs_t &args, const CZelto_Chunk &chunk );
