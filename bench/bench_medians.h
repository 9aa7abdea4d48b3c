// A console reporter that keeps the time per iteration of every run of each benchmark (name and arguments), so a
// program run with repetitions (interleaved or not) can print the ratio of two benchmarks' medians at its end.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench
{

class CMedianReporter : public benchmark::ConsoleReporter
{
public:
	void ReportRuns( const std::vector<Run> &runs ) override
	{
		for ( const Run &run : runs )
		{
			if ( run.run_type == Run::RT_Iteration && !run.error_occurred )
				m_Times[ run.run_name.function_name + ( run.run_name.args.empty() ? "" : "/" + run.run_name.args ) ].push_back( run.GetAdjustedRealTime() );
		}
		benchmark::ConsoleReporter::ReportRuns( runs );
	}
	// The median time per iteration of the benchmark, or 0 when it did not run.
	double Median( const std::string &name ) const
	{
		const auto it = m_Times.find( name );
		if ( it == m_Times.end() || it->second.empty() )
			return 0.0;
		std::vector<double> times = it->second;
		std::sort( times.begin(), times.end() );
		const size_t n = times.size();
		return n % 2 ? times[ n / 2 ] : 0.5 * ( times[ n / 2 - 1 ] + times[ n / 2 ] );
	}
	// Prints "<label>: <ratio><aim> (<runs> runs)" when both ran: the ratio of the medians, divided by flScale (the
	// ratio of the work per iteration, for a cost per piece of work).
	void PrintRatio( const char *pszName, const char *pszPeer, const char *pszLabel, double flScale, const char *pszAim ) const
	{
		const double flTime = Median( pszName ), flPeer = Median( pszPeer );
		if ( flTime > 0.0 && flPeer > 0.0 )
			printf( "%s: %.2f%s (medians of %zu and %zu runs)\n", pszLabel, flTime / flPeer / flScale, pszAim, m_Times.at( pszName ).size(),
				m_Times.at( pszPeer ).size() );
	}

private:
	std::map<std::string, std::vector<double>> m_Times;
};

} // namespace bench
