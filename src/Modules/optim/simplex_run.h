// simplex_run.h — the state of one simplex minimisation, shared by the search and its
// quadratic-surface fit stage.
#pragma once
#include <span>
#include <vector>

#include "optim/simplex.h"

namespace zoral::simplex_detail {

// How an evaluation may write a progress line.
enum class Progress { setup, cycle, silent };

struct SimplexRun {
    int n = 0;
    int m = 0;  // variables with a non-zero step; the simplex has m + 1 vertices
    std::span<double> x, step;
    int max_evaluations = 0;
    int print_every = -1;
    const SimplexObjective* objective = nullptr;

    std::vector<double> vertex;  // (m + 1) points of n numbers, vertex v at v * n
    std::vector<double> h;       // values of the vertices

    int evaluations = 0;
    int stop = 0;
    int fault = 0;
    bool has_best = false;  // the record is filled by the first evaluation, whatever its value
    double best_value = 0.0;
    std::vector<double> best_point;

    double* vert(int v) { return vertex.data() + static_cast<std::size_t>(v) * n; }

    // Calls the objective at point and keeps the best record; true when the run must end now
    // (budget exceeded: fault 1; stop flag: fault 5), x and fvalue then hold the best record.
    bool evaluate(const double* point, double& value, Progress progress, double& fvalue);
    void progress_line(const double* point, double value) const;
};

enum class FitOutcome { done, restart, ended };

// The quadratic-surface fit after convergence: x holds the centroid, fvalue its value.
FitOutcome fit_quadratic_surface(SimplexRun& run, double& fvalue, double fit_threshold, std::span<double> variances);

}  // namespace zoral::simplex_detail
