// The module's schema data in tests.
//
// The module installs its schema data once per process, into the first service it is handed, and keeps that
// service; the service writes its bindings into the module's class and enum descriptions. So tests that need the
// schema share one service that lives as long as the process (a service of a test's own would be left dangling in
// the module for every later test), and a test that needs the module without schema data, or installed into a
// service of its own, puts the module's installation back when it is done.
#pragma once

#include <vector>

struct SchemaClassInfo_t;
struct SchemaEnumInfo_t;
class CSchemaService;
class ISchemaService;

namespace testkit
{

// The schema service of the test process, with the module initialised and its schema data installed into it by the
// first call. A test that finds the module bound to another service fails: an earlier test left it changed.
CSchemaService &ModuleSchema();

// While it lives, the module is as before any installation (bound to no schema service, not marked installed, no
// bindings in its descriptions), so a test can look at the module without schema data or install them into a
// service of its own. When it goes, the module's installation (its service, its installed mark and the bindings in
// its descriptions) is as it was before.
class NoModuleSchema
{
public:
	NoModuleSchema();
	~NoModuleSchema();
	NoModuleSchema( const NoModuleSchema & ) = delete;
	NoModuleSchema &operator=( const NoModuleSchema & ) = delete;

private:
	ISchemaService *m_pService;
	bool m_bInstalled;
	std::vector<SchemaClassInfo_t *> m_ClassBindings; // in the order of the scopes' class lists
	std::vector<SchemaEnumInfo_t *> m_EnumBindings;
};

} // namespace testkit
