// corrugated_horn_mode_matching.h — the corrugated_horn_mode_matching level: creation, deletion and
// setting of its run record, the get_modes run, and what an analysed horn answers (field,
// reflection coefficient, excitation, aperture field, mode information, horn summary, reload of
// the binary results file).
//
// Every routine takes the instance (the index of the object's SOURCE_RECORD in the source module's
// table); failures are reported FATAL through OM_OBJECT_MESSAGE on behalf of the object, under the
// routine's own name, and leave status 1.
#pragma once
#include <array>
#include <complex>
#include <string>

#include "class/source/mode_matching/corrugated_horn_mode_matching/corrugated_horn_mode_matching_core/cor_horn_mm_run.h"
#include "class/source/mode_matching/corrugated_horn_mode_matching/mode_matching.h"

namespace zoral {

struct FIELD_BLOCK;
struct SOURCE_RECORD;
struct HornFigures;
class InteriorMesh;

// Life cycle (corrugated_horn_mode_matching.cpp, corrugated_horn_mode_matching_set.cpp).
void COR_HORN_MODE_MATCHING_CREATE(int instance, int& status);  // the run record with its defaults
void COR_HORN_MODE_MATCHING_DEL(int instance, int& status);     // frees it; never fails
// The subclass attributes given in this input, echoed; the excitation summary; completeness.
void COR_HORN_MODE_MATCHING_SET(int instance, int& status);

// The get_modes run (cor_horn_get_modes*.cpp).
void COR_HORN_MODE_MATCHING_GET_MODES(int instance, int& status);

// Field of the analysed horn (cor_horn_field*.cpp): adds factor times the field of `beam` at
// frequency `frequency_index` of `frequency_object` into the block's E vectors. Far blocks get
// the normalised pattern (|E|^2 reads as directivity), near blocks the aperture field.
void COR_HORN_MODE_MATCHING_FIELD(int instance, int frequency_object, int frequency_index, int beam,
                                  std::complex<double> factor, FIELD_BLOCK& block, int& status);
void COR_HORN_MODE_MATCHING_APERTURE_FIELD(int instance, int frequency_object, int frequency_index, int beam,
                                           std::complex<double> factor, FIELD_BLOCK& block, int& status);
// The reflection coefficient the run stored for frequency_index; the reserved arguments are unused.
void COR_HORN_MODE_MATCHING_GET_REFL_COEF(int instance, int frequency_object, int frequency_index, int reserved,
                                          const std::array<double, 2>& reserved_pair, std::complex<double>& coefficient,
                                          int& status);
// The excitation as a rotation psi (radians) and the amplitudes of the two polarisations.
void COR_HORN_MODE_MATCHING_EXCITATION(const COR_HORN_MM_RUN& run, double& psi, std::complex<double>& a1,
                                       std::complex<double>& a2);

// Queries of an object (corrugated_horn_mode_matching_queries.cpp).
void COR_HORN_MODE_MATCHING_N_MODES(int instance, int& count, int& status);  // always 1, status 0
void COR_HORN_MODE_MATCHING_MODE_INFO(int instance, int mode, int& m, int& count, int& type, int& polarisation,
                                      std::complex<double>& ratio, double& rotation, std::complex<double>& amplitude,
                                      int& status);
void COR_HORN_MODE_MATCHING_HORN_SUMMARY(int instance, HORN_SUMMARY& summary, double& outer_radius, int& status);
// -1 when the last analysis of object `number` meshed at least one subreflector segment, else 0;
// an object number that denotes no analysis gives 0 and status 1 after its report.
int COR_HORN_MODE_MATCHING_SUB_INCLUDED(int number, int& status);
// Makes the run record hold the results of the object's binary results file: reads the file
// when its last-write time differs from the one it had when this object last wrote or read it;
// warns when the stored excitation differs from the current settings.
void COR_HORN_MODE_MATCHING_LOAD_BINARY_DATA(int instance, int& status);

// The tolerance study's analysis of a given interior mesh at every frequency of the object:
// return loss (dB), maximum cross-polar level (dB) and on-axis directivity (dBi) per frequency.
// Status 0, or 1 after its own report. Defined with the get_modes run. cut_off_told: the study's,
// as GetModesRequest::cut_off_told.
void COR_HORN_MODE_MATCHING_ANALYSE_MESH(int instance, const InteriorMesh& mesh, bool& cut_off_told,
                                         HornFigures& figures, int& status);

// The run record of the object at `instance`, or nullptr when it has none.
COR_HORN_MM_RUN* cor_horn_mm_run(int instance);

}  // namespace zoral
