/*
 * Has the resource service normalise a file name and, when the result differs or the call fails,
 * tests likely causes in turn to choose a message.
 */
#include "resource_file_name.h"

#include "engine/resource_service.h"

std::string ResourceFileNameProblem( const std::string &fileName )
{
	std::string normalised;
	if ( CResourceService::NormaliseResourceName( fileName.c_str(), &normalised ) && normalised == fileName )
		return std::string();
	for ( const char c : fileName )
	{
		if ( c >= 'A' && c <= 'Z' )
			return "it has capitals";
	}
	if ( fileName.find( '\\' ) != std::string::npos )
		return "it has a backslash, which names a folder";
	// A dot at the very end counts as no extension: "graph." fails here just as "graph" does.
	const size_t nDot = fileName.rfind( '.' );
	if ( nDot == std::string::npos || nDot + 1 == fileName.size() )
		return "it has no extension";
	if ( fileName.size() >= 2 && fileName[ 1 ] == ':' )
		return "it starts like a drive name";
	return "it is not in the normal form of a resource name";
}

std::string GraphResourceFileNameProblem( const std::string &fileName )
{
	std::string problem = ResourceFileNameProblem( fileName );
	// Extensions are compared by type code, and only once the name itself has passed.
	if ( problem.empty() && CResourceService::GetResourceTypeCode( fileName ) != CResourceService::GetResourceTypeCode( "graph.vzelto" ) )
		problem = "its extension is not that of graph resources (.vzelto)";
	return problem;
}
