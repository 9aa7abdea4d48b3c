// The out-of-line parts of the instance-state codes: domain values.
#include "zelto_system/runtime/variable_instructions.h"

#include <cstring>

#include "zelto_system/values/handle_resolution.h"
#include "zelto_system/values/type_service_routing.h"
#include "zelto_system/values/typed_value.h"

namespace
{

// Copying the bytes instead of casting the pointer keeps the read free of alignment and aliasing
// demands; pValue must have sizeof( T ) readable bytes.
template <typename T> T StoredWord( const void *pValue )
{
	T value;
	memcpy( &value, pValue, sizeof( value ) );
	return value;
}

} // namespace

bool ZeltoIsStoredDomainValueUsable( const CZeltoValueFullType &type, const void *pStoredValue )
{
	switch ( type.m_nType )
	{
	// For these types the stored bits are not looked at: an int holding 0 is as usable as one
	// holding 7.
	case ZVAL_BOOL:
	case ZVAL_INT:
	case ZVAL_FLOAT:
	case ZVAL_STRING:
	case ZVAL_VEC2:
	case ZVAL_VEC3:
	case ZVAL_QANGLE:
	case ZVAL_VEC3_WORLDSPACE:
	case ZVAL_VEC4:
	case ZVAL_TRANSFORM:
	case ZVAL_TRANSFORM_WORLDSPACE:
	case ZVAL_COLOR_RGB:
	case ZVAL_GAMETIME:
	case ZVAL_RESOURCE:
	case ZVAL_RESOURCE_NAME:
	case ZVAL_SNDEVT_GUID:
	case ZVAL_SNDEVT_NAME:
	case ZVAL_TYPESAFE_INT:
	case ZVAL_MODEL_MATERIAL_GROUP:
	case ZVAL_VARIANT:
	case ZVAL_SCHEMA_ENUM:
	case ZVAL_ARRAY:
	case ZVAL_TYPESAFE_INT64:
	case ZVAL_PARTICLE_EHANDLE:
		return true;
	// The invalid handle is ruled out first, so the validity check runs only for other values.
	case ZVAL_EHANDLE:
		return StoredWord<uint32_t>( pStoredValue ) != uint32_t( ZELTO_INVALID_HANDLE32 ) && ZeltoIsHandleValueValid( type, pStoredValue );
	// A name word of 0 counts as unresolved, so the domain is asked again at each read until it is
	// nonzero.
	case ZVAL_ENTITY_NAME:
		return StoredWord<uint64_t>( pStoredValue ) != 0;
	// The handle must still resolve to an object under this type; a non-null word alone is not
	// enough.
	case ZVAL_OPAQUE_HANDLE:
	{
		const uint32_t nHandle = StoredWord<uint32_t>( pStoredValue );
		return nHandle != uint32_t( ZELTO_INVALID_HANDLE32 ) && ZeltoResolveHandleObject( nHandle, type ) != nullptr;
	}
	case ZVAL_LUMORA_PANEL_HANDLE:
		return StoredWord<uint64_t>( pStoredValue ) != ZELTO_INVALID_HANDLE64 && ZeltoIsHandleValueValid( type, pStoredValue );
	case ZVAL_TEST_HANDLE:
		return ZeltoIsHandleValueValid( type, pStoredValue );
	default: // cursor flows, unknown values and ids outside the enumeration
		return false;
	}
}

void ZeltoExecuteGetDomainValue( CZeltoExecCursor *pCursor, const CZeltoGraphDef *pDef, const ZGDInstruction_t *pInstruction )
{
	Assert( pDef && pInstruction->m_nDomainValueIdx.IsValidFor( pDef->m_DomainValues.Count() ) );
	CBaseZeltoGraphInstance &instance = *pCursor->GetGraphInstance();
	const CZelto_DomainValue &value = pDef->m_DomainValues[ pInstruction->m_nDomainValueIdx ];
	// Storage is laid out for every domain value of a valid definition; without it there is nothing to read.
	if ( value.m_nStorageOffset == ZELTO_STORAGE_OFFSET_NONE || instance.GetStorageSize() == 0 )
		return;
	void *pStored = instance.GetStorage() + value.m_nStorageOffset;
	// No result is checked here: the copy below takes whatever the storage holds afterwards.
	if ( !ZeltoIsStoredDomainValueUsable( value.m_RequiredRuntimeType, pStored ) )
		instance.ResolveDomainValue( value, pStored );

	// Fetched after the resolve, so no frame reference is held across that call.
	CZeltoRegisterFile &frame = pCursor->GetActiveFrame();
	// A null address skips the copy; otherwise the register must have room for the domain value's
	// type.
	if ( void *pRegister = frame.GetRegisterAddressForWrite( pInstruction->m_nReg0 ) )
		ZeltoCopyTypedValue( value.m_RequiredRuntimeType, pStored, pRegister );
}
