// The branches of the codes that reach state outliving the frame: the instance's variables, its domain values and
// the variables of blackboard instances.
//
// Rules to keep:
//  - variable, register and reference indices were checked when the definition was loaded, with the types: a
//    store copies by the variable's type, a read by the register's (asserted in debug builds, as everywhere);
//  - what a variable that has no storage would give or take is left alone: the register keeps its value;
//  - the variable codes are straight code (they run no other code and leave the frame where it is); reaching a
//    domain value or a blackboard asks the domain, so those codes run one at a time.
#pragma once

#include "zelto_system/graphdef/graphdef.h"
#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/instruction_execution.h"

// GET_DOMAIN_VALUE: the stored value of the domain value into R0, after the domain brought it up to date when it
// could not be used as it was.
void ZeltoExecuteGetDomainValue( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction );
// Whether a stored domain value of that type can be used as it is, without asking the domain.
bool ZeltoIsStoredDomainValueUsable( const CZeltoValueFullType &type, const void *pStoredValue );

namespace ZeltoVariableInstructionDetail
{
ZELTO_INTERPRETER_INLINE CBaseZeltoGraphInstance &Instance( CZeltoInstructionExecution &x )
{
	return *x.m_Cursor.GetGraphInstance();
}
ZELTO_INTERPRETER_INLINE int32_t Var( const CZeltoInstructionExecution &x )
{
	Assert( x.m_pDef && x.Instruction().m_nVar.IsValidFor( x.m_pDef->m_Vars.Count() ) );
	return x.Instruction().m_nVar;
}
} // namespace ZeltoVariableInstructionDetail

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::SET_VAR>( CZeltoInstructionExecution &x )
{
	using namespace ZeltoVariableInstructionDetail;
	Instance( x ).SetVariableFromRegister( Var( x ), x.m_Registers.Address( x.R0() ), &x.m_Cursor );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::GET_VAR>( CZeltoInstructionExecution &x )
{
	using namespace ZeltoVariableInstructionDetail;
	if ( const void *pValue = Instance( x ).GetVariableAddress( Var( x ) ) )
		x.m_Frame.WriteRegisterFromValue( x.R0(), pValue );
}

// The value moves into the register; the variable holds its type's default and is marked detached.
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::GET_VAR_DETACH>( CZeltoInstructionExecution &x )
{
	using namespace ZeltoVariableInstructionDetail;
	const int r = x.R0();
	Instance( x ).DetachVariable( Var( x ), x.m_Frame.GetRegisterType( r ), x.m_Registers.AddressForWrite( r ) );
}

// The index register is taken by write access, as the code always has.
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::SET_VAR_ARRAY_ELEMENT_1D>( CZeltoInstructionExecution &x )
{
	using namespace ZeltoVariableInstructionDetail;
	int32_t nIndex;
	memcpy( &nIndex, x.m_Registers.AddressForWrite( x.R2() ), sizeof( nIndex ) );
	Instance( x ).SetVariableArrayElement( Var( x ), x.m_Registers.Address( x.R0() ), nIndex, &x.m_Cursor );
}

template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::SET_VAR_OBSERVABLE>( CZeltoInstructionExecution &x )
{
	using namespace ZeltoVariableInstructionDetail;
	Instance( x ).SetObservableVariableFromRegister( Var( x ), x.m_Registers.Address( x.R0() ), &x.m_Cursor );
}

template <> inline constexpr bool kZeltoCodeLeavesStraightCode<ZeltoInstructionCode_t::GET_DOMAIN_VALUE> = true;
template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::GET_DOMAIN_VALUE>( CZeltoInstructionExecution &x )
{
	ZeltoExecuteGetDomainValue( &x.m_Cursor, x.m_pDef, x.m_pInstruction );
}

// Blackboard references need the blackboard views, which the runtime does not have yet: until it does, each code
// fails its cursor with a report naming the code, so a graph that uses them stops visibly instead of running on
// with registers that were never written.
#define ZELTO_BLACKBOARD_BRANCH( name )                                                                                \
	template <> inline constexpr bool kZeltoCodeLeavesStraightCode<ZeltoInstructionCode_t::name> = true;                \
	template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::name>( CZeltoInstructionExecution & x ) \
	{                                                                                                                  \
		x.m_Cursor.FailUnsupported( #name );                                                                           \
	}
ZELTO_BLACKBOARD_BRANCH( GET_BLACKBOARD_REFERENCE )
ZELTO_BLACKBOARD_BRANCH( SET_BLACKBOARD_REFERENCE )
#undef ZELTO_BLACKBOARD_BRANCH
