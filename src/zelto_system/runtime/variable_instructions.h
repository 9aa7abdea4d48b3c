// The branches of the codes that reach state outliving the frame: the instance's variables, its domain values and
// the variables of blackboard instances.
//
// Rules to keep:
//  - these need the instance's variable storage, which the instance does not have yet: until it does, each code
//    fails its cursor with a report naming the code, so a graph that uses variables stops visibly instead of
//    running on with registers that were never written.
#pragma once

#include "zelto_system/runtime/exec_cursor.h"
#include "zelto_system/runtime/instruction_execution.h"

#define ZELTO_INSTANCE_STATE_BRANCH( name )                                                                            \
	template <> inline constexpr bool kZeltoCodeLeavesStraightCode<ZeltoInstructionCode_t::name> = true;                \
	template <> ZELTO_INTERPRETER_INLINE void ZeltoExecuteCode<ZeltoInstructionCode_t::name>( CZeltoInstructionExecution & x ) \
	{                                                                                                                  \
		x.m_Cursor.FailUnsupported( #name );                                                                           \
	}
ZELTO_INSTANCE_STATE_BRANCH( SET_VAR )
ZELTO_INSTANCE_STATE_BRANCH( GET_VAR )
ZELTO_INSTANCE_STATE_BRANCH( GET_VAR_DETACH )
ZELTO_INSTANCE_STATE_BRANCH( SET_VAR_ARRAY_ELEMENT_1D )
ZELTO_INSTANCE_STATE_BRANCH( SET_VAR_OBSERVABLE )
ZELTO_INSTANCE_STATE_BRANCH( GET_DOMAIN_VALUE )
ZELTO_INSTANCE_STATE_BRANCH( GET_BLACKBOARD_REFERENCE )
ZELTO_INSTANCE_STATE_BRANCH( SET_BLACKBOARD_REFERENCE )
#undef ZELTO_INSTANCE_STATE_BRANCH
