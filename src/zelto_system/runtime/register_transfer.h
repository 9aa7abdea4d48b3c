// Values crossing between registers and call arguments, by register-map tables (argument name -> register index),
// and the two small register type queries they use.
//
// Rules to keep:
//  - an input whose register type is assignable to the parameter's is passed by the register's address, never
//    copied; an output bound to its register in place is not written back again; conversions happen only where the
//    types differ;
//  - a register index is signed 16-bit and valid only below the chunk's register count: invalid ones are skipped;
//  - problems go to the current execution log (ZeltoReportExecError); the other members are still transferred.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_node.h"

class CZeltoArgumentFrame;
class CZeltoExecCursor;
struct CZelto_OutflowConnection;
class CZeltoRegisterFile;
class CZeltoValueFullType;
struct CZelto_Chunk;
struct CZelto_InvokeBinding;

// The register index a register-map member's value names: the low 16 bits, as signed, of the node read as an
// integer (bool 0 or 1, numbers truncated toward zero, texts parsed, anything else 0).
inline int16_t ZeltoRegisterIndexFromNode( const Orvane3 &node )
{
	// Maps hold ints: those are read without the general conversion.
	return node.GetBasicType() == OV3_BASIC_INT ? int16_t( node.GetPayload() ) : int16_t( node.GetInt() );
}

// Writes the frame's arguments named by the table's members into the cursor's registers the members name: values
// the register's type takes are copied, others converted; a variant argument goes in by its content unless the
// register is a variant. A value that neither converts nor is compatible is reported ("INTERNAL ERROR: Cannot convert
// or reinterpret from %s to %s") and the register keeps its value. Nothing for a table that is null or empty.
void ZeltoCopyArgumentsToRegisters( CZeltoExecCursor *pCursor, const Orvane3 &table, CZeltoArgumentFrame &frame );
// One member of that: argument k of the frame into register r (nothing when either does not exist).
void ZeltoCopyArgumentToRegister( const CZeltoArgumentFrame &frame, int32_t k, CZeltoRegisterFile &registers, int16_t r );

// Fills the frame from the registers the table's members name (member i of the table, register index read as an
// integer). Without a binding, member i sets argument i by its name. With one, the binding's parameter table places
// each member (a name it lacks goes after the arguments set so far when the function takes arguments named at each
// call site, and is skipped otherwise), and a parameter of variant type receives other registers wrapped in a
// variant.
void ZeltoCopyRegistersToArguments( const Orvane3 &table, const CZelto_InvokeBinding *pBinding, CZeltoRegisterFile &registers,
	CZeltoArgumentFrame &frame );

// Resumes a yielded cursor with result Succeeded at the outflow: the payload (or null) lands in the registers the
// outflow's output table names when the outflow has a destination, the cursor takes a new yield token and the resume
// is queued; a cursor asked to cancel on success completes Canceled instead.
void ZeltoScheduleResumeAtOutflow( CZeltoExecCursor *pCursor, const CZelto_OutflowConnection &outflow, CZeltoArgumentFrame *pPayload );

// REINTERPRET_INSTANCE: register d takes register s's value cast to d's type when the value is one of that type;
// otherwise "Cannot reinterpret instance (actual: %s) from (original) %s to (desired) %s" is reported and d keeps its
// value. Nothing when either index is invalid.
void ZeltoReinterpretInstance( CZeltoRegisterFile &registers, int16_t nDestination, int16_t nSource );

// A copy of register r's declared type in the chunk; the unset type when r is not valid (or there is no chunk).
void ZeltoGetChunkRegisterType( CZeltoValueFullType &out, const CZelto_Chunk *pChunk, int32_t r );
