// The resume points' schema descriptions: classes over the outflow connection that add no fields, described only
// (the service neither creates them nor asks them for field types); their documents are the connection's.
#include "zelto_system/graphdef/register_map.h"
#include "zelto_system/values/reflected_class.h"

template <typename T, typename Base> struct ZeltoResumePointReflection : ZeltoReflectionBase<T, Base>
{
	static constexpr ZeltoDocumentForm_t kForm = ZeltoDocumentForm_t::NONE;
	static constexpr ZeltoDefaults_t kDefaults = ZeltoDefaults_t::NONE;
	static constexpr uint32_t kFlags = SCHEMA_CLASS_FLAG_NO_SCHEMA_ALLOCATION;
	static constexpr ZeltoSchemaGlue_t kGlue = ZELTO_SCHEMA_GLUE_BINDING;
};

template <> struct ZeltoReflection<CZelto_ResumePoint> : ZeltoResumePointReflection<CZelto_ResumePoint, CZelto_OutflowConnection>
{
};
template <> struct ZeltoReflection<SignatureOutflow_Resume> : ZeltoResumePointReflection<SignatureOutflow_Resume, CZelto_ResumePoint>
{
};

template <> struct ZeltoReflection<SignatureOutflow_Continue> : ZeltoResumePointReflection<SignatureOutflow_Continue, CZelto_OutflowConnection>
{
};

ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( CZelto_ResumePoint );
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( SignatureOutflow_Resume );
ZELTO_DEFINE_REFLECTED_SCHEMA_CLASS( SignatureOutflow_Continue );
