// What the test cells and test libraries read from and write to a call: the test-domain host of the calling
// cursor, and the arguments and results of the value kinds they take and give.
//
// Rules to keep:
//  - a call reaches the test domain only through TestDomainOf, which checks the instance's class: the test tables
//    are bound for every domain, and a graph of another domain gets no tracepoint and the normal result;
//  - a missing argument reads as the kind's empty value (a null text as the empty text, a missing handle as the
//    invalid handle), and a result frame that cannot hold the result is left alone.
#pragma once

#include <cstdint>

#include "foundation/documents/ov3_node.h"
#include "kovo0/utlstring.h"
#include "zelto_system/runtime/graph_instance.h"
#include "zelto_system/runtime/argument_frame.h"
#include "zelto_system/runtime/host_interfaces.h"
#include "zelto_system/test_domains/fake_entities.h"
#include "zelto_system/test_domains/test_domain_interface.h"
#include "zelto_system/values/weak_handle_table.h"

// The test-domain host of the calling cursor's instance, or null in an instance of another domain (or without one).
inline IZeltoGraphInstance_TestDomain *TestDomainOf( const ZeltoHostInterfaceSet_t *pHosts )
{
	const IZeltoHost_Cursor *pCursor = pHosts ? pHosts->Cursor() : nullptr;
	return pCursor ? dynamic_cast<IZeltoGraphInstance_TestDomain *>( pCursor->GetGraphInstance() ) : nullptr;
}

// Records the text on the calling cursor's test-domain instance; nothing in an instance of another domain.
inline void TraceOnCaller( const ZeltoHostInterfaceSet_t *pHosts, const char *pszText )
{
	if ( IZeltoGraphInstance_TestDomain *pHost = TestDomainOf( pHosts ) )
		pHost->Tracepoint( pszText );
}

// Argument i of a call, read as its kind (the frame holds it as the parameter's type).
inline const char *TextArgument( const CZeltoArgumentFrame *pArguments, int32_t i )
{
	const CUtlString *pText = pArguments ? static_cast<const CUtlString *>( pArguments->GetArgumentValue( i ) ) : nullptr;
	return pText ? pText->Get() : "";
}

inline uint32_t HandleArgument( const CZeltoArgumentFrame *pArguments, int32_t i )
{
	const uint32_t *pHandle = pArguments ? static_cast<const uint32_t *>( pArguments->GetArgumentValue( i ) ) : nullptr;
	return pHandle ? *pHandle : ZELTO_WEAK_HANDLE_INVALID;
}

template <typename T> T PlainArgument( const CZeltoArgumentFrame *pArguments, int32_t i, T fallback = T() )
{
	const T *pValue = pArguments ? static_cast<const T *>( pArguments->GetArgumentValue( i ) ) : nullptr;
	return pValue ? *pValue : fallback;
}

// Result 0 ("retval") of the type, written with the value.
template <typename T> void SetPlainResult( CZeltoArgumentFrame *pResults, const CZeltoValueFullType &type, const T &value )
{
	if ( void *pValue = pResults ? pResults->PrepareReturnValue( OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), type ) : nullptr )
		*static_cast<T *>( pValue ) = value;
}

inline void SetTextResult( CZeltoArgumentFrame *pResults, const char *pszText )
{
	if ( void *pValue = pResults ? pResults->PrepareReturnValue( OV3_MEMBER_NAME( ZELTO_BINDING_RESULT_NAME ), CZeltoValueFullType( ZVAL_STRING ) ) : nullptr )
		static_cast<CUtlString *>( pValue )->Set( pszText );
}

// A handle result is of the plain test-handle type.
inline void SetHandleResult( CZeltoArgumentFrame *pResults, uint32_t nHandle ) { SetPlainResult( pResults, ZeltoPlainTestHandleType(), nHandle ); }
