// Record objects of a graph definition made through their classes in the module's schema type scope, as documents
// name them.
//
// Rules to keep:
//  - an object is made only by the class callback of its own C++ class (the class found by the name must be T's),
//    and only when the class may be instantiated with the alignment operator new gives: anything else is "no class";
//  - a class found is kept for the life of the module; "no class" is asked again next time (the schema data may be
//    installed later);
//  - objects made here are freed with ZeltoSchemaDeleteObject (what the class callback's delete does).
#pragma once

#include <atomic>

#include "engine/schema_interface.h"
#include "foundation/documents/ov3_transfer.h"
#include "zelto_system/values/schema_registration.h"

// The class of T declared under pszName in the module's type scope, when objects of T may be made from it; else null.
template <typename T> const SchemaClassInfo_t *ZeltoFindRecordClass( const char *pszName )
{
	static std::atomic<const SchemaClassInfo_t *> s_pClass{ nullptr };
	if ( const SchemaClassInfo_t *pKnown = s_pClass.load( std::memory_order_acquire ) )
		return pKnown;
	ISchemaTypeScope *pScope = ZeltoGetSchemaTypeScope();
	const SchemaType_t *pType = pScope ? pScope->FindDeclaredClass( pszName ) : nullptr;
	const SchemaClassInfo_t *pClass = pType ? pType->m_pClassInfo : nullptr;
	if ( !pClass || pClass->m_pfnCallback != &T::SchemaClassInfoCallback )
		return nullptr;
	if ( ( pClass->m_nFlags & SCHEMA_CLASS_ALLOCATION_MASK ) != SCHEMA_CLASS_FLAG_ALLOCATABLE )
		return nullptr;
	const int32_t nSafeAlignment = pClass->m_nSize % 16 == 0 ? 16 : 8;
	if ( pClass->m_nAlignment > nSafeAlignment && !( pClass->m_nFlags & SCHEMA_CLASS_FLAG_OVERALIGNED_NEW_OK ) )
		return nullptr;
	s_pClass.store( pClass, std::memory_order_release );
	return pClass;
}

// A new T through its class; null, with "Failed to allocate an instance of a class" reported to the context, when
// there is no class to make it or the class makes nothing.
template <typename T> T *ZeltoCreateRecord( COV3TransferLoadContext &context, const char *pszClassName )
{
	const SchemaClassInfo_t *pClass = ZeltoFindRecordClass<T>( pszClassName );
	T *pRecord = pClass ? reinterpret_cast<T *>( pClass->m_pfnCallback( SCHEMA_CLASS_OP_NEW, nullptr ) ) : nullptr;
	if ( !pRecord )
		context.ReportError( "Failed to allocate an instance of a class" );
	return pRecord;
}
