// ZeltoPreparedHookCall_t: a graph hook call the host prepares (its arguments and its target) and hands to the system
// to be fired later.
//
// Rules to keep:
//  - the arguments are named (a hook takes its arguments by name) and owned by the call: frames that outlive the
//    code that filled them hold their values, never references into registers;
//  - the instance is not owned; documents store its instance id;
//  - the domain identifier and the missing-return default are kept, copied and saved with the call; the return
//    value and the fire result are the answer of one firing and are not saved.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/values/variant.h"
#include "zelto_system/values/zelto_symbol.h"

class CBaseZeltoGraphInstance;

struct ZeltoPreparedHookCall_t
{
	CZeltoArgumentFrame m_Inargs;                 // the hook's arguments
	CBaseZeltoGraphInstance *hInstance = nullptr; // the instance whose hook is fired
	ZeltoSymbol_t m_DomainIdentifier;             // the domain the host gives the call
	ZeltoSymbol_t m_HookName;                     // the graph hook to fire
	CZeltoVariant m_Retval;                       // receives the hook's return value
	CZeltoVariant m_MissingRetvalDefault;         // stands for the return value when the hook returns none
	int32_t m_nFireResult = 0;                    // 1 when a hook of that name ran, else 0
	bool m_bInvokedOrScheduled = false;           // set once the call has been fired
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
struct ZeltoPreparedHookCallLayout_t
{
	static_assert( offsetof( ZeltoPreparedHookCall_t, m_Inargs ) == 0 );
	static_assert( offsetof( ZeltoPreparedHookCall_t, m_Inargs ) < offsetof( ZeltoPreparedHookCall_t, hInstance ) );
	static_assert( offsetof( ZeltoPreparedHookCall_t, hInstance ) < offsetof( ZeltoPreparedHookCall_t, m_DomainIdentifier ) );
	static_assert( offsetof( ZeltoPreparedHookCall_t, m_DomainIdentifier ) < offsetof( ZeltoPreparedHookCall_t, m_HookName ) );
	static_assert( offsetof( ZeltoPreparedHookCall_t, m_HookName ) < offsetof( ZeltoPreparedHookCall_t, m_Retval ) );
	static_assert( offsetof( ZeltoPreparedHookCall_t, m_Retval ) < offsetof( ZeltoPreparedHookCall_t, m_MissingRetvalDefault ) );
	static_assert( offsetof( ZeltoPreparedHookCall_t, m_MissingRetvalDefault ) < offsetof( ZeltoPreparedHookCall_t, m_nFireResult ) );
	static_assert( offsetof( ZeltoPreparedHookCall_t, m_nFireResult ) < offsetof( ZeltoPreparedHookCall_t, m_bInvokedOrScheduled ) );
};
#pragma GCC diagnostic pop
