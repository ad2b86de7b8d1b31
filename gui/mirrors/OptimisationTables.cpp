// OptimisationTables.cpp — the member tables of the optimisation mirrors: the manager, its
// variables, the tolerance study, the pattern template and every goal class. Member order is the
// analysis class's attribute order; the columns of a goal table are its row's members in order.
#include "MirrorSpec.h"
#include "TableBuilders.h"
#include "class/optimisation/goal_limits.h"
#include "optim/setting_limits.h"

namespace zoral::mirrors {
namespace {

using namespace tables;

// An integer member with its initial value. integer() sets no starting value from these arguments,
// so it is written afterwards; MemberSpec keeps an Integer's value as a double, which is why the
// parameter is one.
MemberSpec whole(std::string name, std::string tip, double value)
{
    MemberSpec m = integer(std::move(name), std::move(tip));
    m.value = value;
    return m;
}
// A count the analysis program takes only from minimum to maximum.
MemberSpec whole(std::string name, std::string tip, double value, int minimum, int maximum)
{
    // Three arguments select the overload above, so this is no recursion. The initial value is not
    // compared with the range, so a caller must pick one inside it.
    MemberSpec m = whole(std::move(name), std::move(tip), value);
    m.minimum = minimum;
    m.maximum = maximum;
    return m;
}
// The choice that closes a goal row. The name is fixed because the analysis class calls it
// "action" in each goal. With `current` left out the first choice is the initial one, so the order
// of the list passed in decides what a new row starts with.
MemberSpec action(std::vector<std::string> choices, std::string current = {})
{
    return item("action", "", std::move(choices), std::move(current));
}
// This and the next two lists hold the same three words; the order is what matters. The first word
// becomes a new row's action, so reordering a list changes the default of each goal that uses it.
const std::vector<std::string> kMaximiseFirst = {"maximise", "target", "minimise"};
const std::vector<std::string> kMinimiseFirst = {"minimise", "target", "maximise"};
const std::vector<std::string> kTargetFirst = {"target", "minimise", "maximise"};
const std::string kSuperWeightTip = "A common weight factor for all goal specifications in this object.";
// Starts at 1, a neutral factor, so the weights of the single rows count as given until the user
// changes it.
MemberSpec superWeight(std::string tip = {}) { return real("super_weight", std::move(tip), 1); }

// ---- optimisation manager ---------------------------------------------------------------------------

const StructSpec kSummary{"summary",
                          "Summary",
                          {item("status", "", {"on", "off"}),
                           shownText("summary_file", "The name of the summary file.", "optim_summary.osm")}};
// The list order is the attribute order used to transfer members, so a new member must go where
// the analysis class has it, not at the end for convenience. Each item starts on its first choice:
// minmax for both measure and algorithm, autoscaling off, iteration log off, summary on. Of the
// counts, ga_number_bits alone uses the ranged form of whole(); its start of 24 bits samples an
// interval at 2^24 = 16777216 values.
const ClassSpec kManager{
    "optimisation_manager",
    "Optimisation Manager",
    {of("variables", MemberKind::Reference), of("goals", MemberKind::RefSequence),
     real("accuracy",
          "The required accuracy to be used by the optimisation algorithm. The usual stop criterion is that the "
          "relative difference between the two sets of optimisation parameters found in two successive iterations "
          "is less than the \"accuracy\" value. Other criteria are usually in effect such as the relative change of "
          "the norm of the residuals being less than the \"accuracy\" value. The accuracy is not used by the Genetic "
          "Algorithm.",
          1e-06),
     positive(belowMaximum(real("deriv_approx_delta",
                                "The forward difference delta used to approximate partial derivatives. A relative "
                                "step of delta is taken. Only used if the minmax  or the least squares optimisation "
                                "algorithm is selected.",
                                1e-07, optimiser_limits::kDerivApproxDelta.minimum,
                                optimiser_limits::kDerivApproxDelta.maximum))),
     whole("max_iterations",
           "The maximum number of iterations allowed in all optimisation algorithms except in the Genetic Algorithm. "
           "The optimisation will stop if the number of iterations exceeds this maximum number.",
           200),
     item("objective_measure", "", {"minmax", "least_squares"}),
     item("optimisation_algorithm", "", {"minmax", "least_squares", "nm_simplex", "genetic_algorithm"}),
     item("autoscaling", "", {"off", "on"}),
     whole("ga_population_size",
           "The number of individuals in a generation, which is the same as the number of objective-function "
           "samples (also called the fitness function in GA literature). Only used by the Genetic Algortihm.",
           50),
     whole("ga_generations", "The number of generations in the genetic algorithm. Only used by the Genetic Algortihm.",
           10),
     // The mirror keeps 0 to 1; the analysis program, which wants [0, 1[, refuses a probability of 1
     // when the object is written, and its reply tells the user.
     real("ga_mutation_probability",
          "The fraction of bits in all chromosomes that will be switched whenever a new generation is determined. A "
          "random selection of bits is used. The fraction must be in the half open interval [0;1[. The default "
          "value equals 0.05 meaning that 5% of all bits in all chromosomes will be switched. Only used by the "
          "Genetic Algortihm.",
          0.05, 0, 1),
     whole("ga_number_bits",
           "The number of bits used to represent each of the real valued optimisation parameters in their respective "
           "intervals. The interval is sampled by 2 to the power of \"GA Number of Bits\" equidistant values. Only "
           "used by the Genetic Algorithm.",
           24, optimiser_limits::kGaNumberBits.minimum, optimiser_limits::kGaNumberBits.maximum),
     whole("ga_seed",
           "The seed for the random generator which is used both in the cross-over selection during pairing and in "
           "the selection of bits to be switched during mutation. If this number is less than or equal to zero, a "
           "seed will be selected automatically using the system time function. Otherwise, the specified seed will "
           "be used thus enabling a re-run of the optimisation with exactly the same sequence of iterations. Only "
           "used by the Genetic Algortihm.",
           0),
     structure("summary", kSummary), item("iteration_log", "", {"off", "on"})}};

// ---- optimisation variables -------------------------------------------------------------------------

const std::string kUniqueName =
    "optimisation variable. The name is given as a character string and must be unique compared to all other "
    "optimisation variables, explicit as well as independent.";
// Takes the value before the tip, so that the number stands next to the name in the two functions
// below, where the tip is long. real() wants them the other way round.
MemberSpec bound(std::string name, double value, std::string tip)
{
    return real(std::move(name), std::move(tip), value);
}
// Shared by the explicit and the independent variables, so both start with the same bound. The
// -1e+99 is a finite number that stands for "no bound"; the tip quotes it, so the two must change
// together.
MemberSpec lowerBound()
{
    return bound("min", -1e+99,
                 "The lower bound on the optimisation parameter during the optimisation. The default value is "
                 "-1.0E+099, equivalent to no bound specified.");
}
// Counterpart of lowerBound(): a new variable runs from -1e+99 to 1e+99, which is to say
// unbounded, until a row narrows it.
MemberSpec upperBound()
{
    return bound("max", 1e+99,
                 "The upper bound on the optimisation parameter during the optimisation. The default value is 1.0E+099 "
                 "equivalent to no bound specified.");
}
// Ends in a space because the rows append the rest of the sentence: "should be used as ..." for an
// explicit variable, "should be updated ..." for a dependent parameter. Strings like this must
// stay above the tables that use them, since the constants of a file are initialised from top to
// bottom.
const std::string kParameterTip =
    "The target object in general contains several parameters, and the current input field specifies which of these ";

// The target object is a reference and has no entry in a row's property list. The row's members
// are therefore id 0, target_object 1, parameter 2, min 3, max 4, while its editable properties
// are id 0, parameter 1, min 2, max 3. Code that edits cells must not mix the two numberings.
const StructSpec kExplicitRow{
    "explicit_variables",
    "Explicit Variables",
    {shownText("id", "A unique name of the explicit " + kUniqueName), of("target_object", MemberKind::Reference),
     shownText("parameter", kParameterTip + "should be used as the optimisation variable."), lowerBound(),
     upperBound()}};
// An independent variable names no target object, hence the explicit start value here; it reaches
// objects through the transforms of the dependent parameters. The start value 0 lies between the
// default bounds.
const StructSpec kIndependentRow{
    "independent_variables",
    "Independent Variables",
    {shownText("id", "A unique name of the independent " + kUniqueName),
     real("initial_value",
          "The initial value of the independent optimisation variable, i.e. the value used as the start value in the "
          "optimisation.",
          0),
     lowerBound(), upperBound()}};
// Has no id of its own: a row is a target parameter plus the expression that computes it from the
// variables, which the expression refers to. As the target is a reference, the editable properties
// are parameter 0 and transform 1.
const StructSpec kDependentRow{
    "dependent_parameters",
    "Dependent Parameters",
    {of("target_object", MemberKind::Reference),
     shownText("parameter", kParameterTip + "should be updated in each step of the optimisation."),
     shownText("transform",
               "The functional expression relating the optimisation variables to the parameter in the object. The "
               "expression may consist of the four arithmetic operators, the usual standard functions and any level "
               "of parenthesis.")}};
// All three members are lists of structures, for which shown() is false, so the property editor
// lists none of them and the tables edit them by row. A cell is reached by a path such as
// "explicit_variables(1):id", rows counting from 1.
const ClassSpec kVariables{"optimisation_variables",
                           "Optimisation Variables",
                           {rows("explicit_variables", kExplicitRow), rows("independent_variables", kIndependentRow),
                            rows("dependent_parameters", kDependentRow)}};

// ---- tolerance study and pattern template -------------------------------------------------------------

const ClassSpec kHornTolerance{
    "horn_tolerance",
    "Horn Tolerance",
    {of("source", MemberKind::Reference),
     unit("longitudinal_tolerance",
          "A common tolerance value for all longitudinal segments of the horn mesh. The tolerance value is the upper "
          "limit of the perturbations."),
     unit("radial_tolerance",
          "A common tolerance value for all radial segments of the horn mesh. The tolerance value is the upper limit "
          "of the perturbations."),
     whole("no_of_samples",
           "Number of perturbation cases to be performed, i.e. the number of horn analyses to be performed in "
           "addition to the nominal analysis.",
           10),
     whole("random_seed",
           "The seed for the random number generator. If this number is less than or equal to zero, a seed will be "
           "selected automatically using the system time function. Otherwise, the specified seed will be used thus "
           "enabling a re-run of the tolerance analysis with exactly the same sequence of perturbed horns.",
           0),
     shownText("statistics_file", "Name of the file where the results of the tolerance analysis will be saved.",
               "tolerance_stats.txt")}};

// Its single member is a table of two reals per row, reached by path and without a property
// descriptor. The title is left empty, so title() of such an object gives an empty text.
const ClassSpec kPatternTemplate{"pattern_template", "", {of("template", MemberKind::Table2)}};

// ---- goal rows shared by several goal classes --------------------------------------------------------

const std::string kFrequencyIndexTip =
    "Determines the frequency or frequencies for which the goal is evaluated. The default value is \"-1\" meaning "
    "all the frequencies used by the referenced source. The Frequency Index may be set to a positive integer, in "
    "which case the goal is evaluated at a single frequency, namely the frequency with this index_number in the "
    "discrete set of frequency defined. The GUI only supports the default setting of -1.";
const std::string kWeightTip = "The weight factor for this goal.";
// Used by the shared phase-centre row alone; the lobe direction row has a theta_max too, but with
// a tip of its own because the cone means something else there.
const std::string kThetaMaxPhaseCentreTip =
    "The best-fit phase centre is determined for the part of the radiation pattern which is inside a cone of far "
    "field directions from the boresight direction to $theta$ equal to theta_max. The attribute is specified in "
    "degrees.";
const std::string kPhaseCentreGoalTip = "The goal value of the phase centre position.";

// A real, not an integer, although it holds an index. The default of -1 stands for all the
// frequencies of the source; a positive number picks one, as the reference beam does by passing 1.
MemberSpec frequencyIndex(std::string tip = {}, double value = -1)
{
    return real("frequency_index", std::move(tip), value);
}
// Sets no range of its own. A goal whose value is limited is wrapped in takes(), as the efficiency
// and return-loss rows do.
MemberSpec goal(double value, std::string tip = {}) { return real("goal", std::move(tip), value); }
// A goal's value that zoral-analysis takes only within a range: the fields that edit it take that
// range, the mirror holds what it is given.
MemberSpec takes(MemberSpec m, const goal_limits::Range& range)
{
    // Works on its own copy of the member, so a builder's result can be passed straight in.
    // Whatever limits the builder had set are replaced.
    m.minimum = range.minimum;
    m.maximum = range.maximum;
    // The excluded ends travel with the limits. Without them an end that the analysis program
    // refuses, such as a cone of 0 degrees, would be accepted by the editing field.
    m.minimumExcluded = range.minimum_excluded;
    m.maximumExcluded = range.maximum_excluded;
    // This flag separates a goal's range from an ordinary limit: the range binds the field, while
    // the stored value is left as given. A value read from elsewhere that lies outside thus
    // reaches the analysis program unchanged and is refused there with its own message.
    m.limitsOnEntry = true;
    return m;
}
// A cone around the axis: above 0 and up to the back axis, in degrees.
MemberSpec cone(std::string name, std::string tip, double value)
{
    // The initial value is not checked against the range; the callers here pass 30 or 90 degrees,
    // both well inside it.
    return takes(real(std::move(name), std::move(tip), value), goal_limits::kConeEdge);
}
// The value comes before the tip, unlike in the other builders, so that most rows can write
// thetaMax() and get 90 degrees without a tip.
MemberSpec thetaMax(double value = 90, std::string tip = {}) { return cone("theta_max", std::move(tip), value); }
// The weight of a goal row, never negative; a frequency's weight is kept as given.
MemberSpec weight(std::string tip = {}) { return takes(real("weight", std::move(tip), 0), goal_limits::kWeight); }
// The pattern to compare with is a separate object, so a row holds a reference to it and no goal
// number.
MemberSpec templateReference() { return of("template", MemberKind::Reference); }

// Returns the structure by value, and MemberSpec refers to its structure through a plain pointer.
// The result must therefore be stored in a constant that lives as long as the tables, as below,
// and not be passed on as a temporary.
StructSpec frequencyWeights(std::string title)
{
    // Uses real() rather than weight() on purpose: weight() would add the goal weight's range,
    // which does not apply to a frequency's weight.
    return {"frequency_weights", std::move(title), {frequencyIndex(), real("weight", {}, 0)}};
}
// One structure serves the tracking-pattern, reflection, return-loss and beam goals built by
// beamGoal(), so a change here reaches all of them. The radiation pattern has its own copy with a
// readable title.
const StructSpec kFrequencyWeights = frequencyWeights("frequency_weights");

// The reference beam of the tracking goals: its source and the frequency it is taken at.
const StructSpec kRefBeamSource{
    "ref_beam_source", "ref_beam_source", {of("source", MemberKind::Reference), frequencyIndex({}, 1)}};

// frequency_index, theta_max, goal, weight, action: the five-column goal row.
StructSpec thetaMaxRow(std::string attribute, std::string title, double goalValue, std::vector<std::string> choices,
                       std::string current = {})
{
    // For example, "lobe_level" with goal -10 and kMinimiseFirst gives a row that starts with
    // frequency_index -1, theta_max 90, goal -10, weight 0 and action "minimise". The order of the
    // members is also the order of the table's columns.
    return {std::move(attribute),
            std::move(title),
            {frequencyIndex(), thetaMax(), goal(goalValue), weight(), action(std::move(choices), std::move(current))}};
}
// frequency_index, goal, weight, action: the four-column goal row.
StructSpec goalRow(std::string attribute, std::string title, MemberSpec goalMember, std::vector<std::string> choices,
                   std::string current = {}, std::string frequencyTip = {}, std::string weightTip = {})
{
    // The goal arrives as a finished member, not as a number, so that a caller can give it a tip
    // or a range first. The tips default to none, which the plain beam goals rely on.
    return {std::move(attribute),
            std::move(title),
            {frequencyIndex(std::move(frequencyTip)), std::move(goalMember), weight(std::move(weightTip)),
             action(std::move(choices), std::move(current))}};
}
// frequency_index, template, weight, action.
StructSpec templateRow(std::string attribute, std::string title, std::vector<std::string> choices)
{
    // With the template reference left out of the property list, the editable columns of such a
    // row are frequency_index 0, weight 1 and action 2.
    return {std::move(attribute), std::move(title), {frequencyIndex(), templateReference(), weight(), action(choices)}};
}
// Used by both the radiation-pattern and the tracking-pattern goals, so a change to its columns or
// defaults changes both classes.
const StructSpec kPhaseCentreRow{"goals_phase_centre",
                                 "Phase Center Location",
                                 {frequencyIndex(kFrequencyIndexTip), thetaMax(90, kThetaMaxPhaseCentreTip),
                                  goal(0, kPhaseCentreGoalTip), weight(kWeightTip), action(kTargetFirst)}};

// ---- radiation-pattern goals -------------------------------------------------------------------------

const std::string kThetaRangeTip =
    "cross polar level is searched inside an angular region of $theta$-values, where Theta ";
// Begins with a space because it follows "Min is the lower" or "Max is the upper" in
// thetaRangeRow().
const std::string kThetaRangeEnd =
    " limit. The attribute is specified in degrees and must be in the interval from 0 to 180 degrees.";
// Builds a row for a level searched between two angles. `extreme` is the word put into the tips:
// "maximum" for the cross-polar level, "minimum" for the XPD.
StructSpec thetaRangeRow(std::string attribute, std::string title, const std::string& extreme, MemberSpec goalMember,
                         std::vector<std::string> choices)
{
    // The common start of both tips. With "maximum" the first one reads "The maximum cross polar
    // level is searched inside an angular region of $theta$-values, where Theta Min is the lower
    // limit. ...".
    const std::string tip = "The " + extreme + " " + kThetaRangeTip;
    // theta_min has a range of its own because it starts at 0, which cone() refuses; theta_max
    // must be above 0 and can use cone(). The two are limited separately, and neither range
    // depends on the other's value.
    return {std::move(attribute),
            std::move(title),
            {frequencyIndex(kFrequencyIndexTip),
             takes(real("theta_min", tip + "Min is the lower" + kThetaRangeEnd, 0), goal_limits::kRangeStart),
             cone("theta_max", tip + "Max is the upper" + kThetaRangeEnd, 90), std::move(goalMember),
             weight(kWeightTip), action(std::move(choices))}};
}

// The {} leaves `current` at its default, so "maximise" stays the initial action; it has to be
// written because the two tips come after it in the parameter list.
const StructSpec kOnAxisRow = goalRow("goals_on_axis_directivity", "On-Axis Directivity",
                                      goal(20, "The goal value of the on-axis directivity in dBi."), kMaximiseFirst, {},
                                      kFrequencyIndexTip, kWeightTip);
// The range is added around the finished goal, which keeps its tip and its start of 70 percent.
// The numbers in the tip are plain text, so they must be kept in step with the range.
const StructSpec kApertureEfficiencyRow =
    goalRow("goals_aperture_efficiency", "Aperture Efficiency",
            takes(goal(70,
                       "The goal value of the aperture efficiency in percent. The goal value must be larger than "
                       "or equal to 50% and smaller than or equal to 100%."),
                  goal_limits::kEfficiency),
            kMaximiseFirst, {}, kFrequencyIndexTip, kWeightTip);
// theta and phi give a direction, not a cone, so they are plain reals without the cone range. The
// component is a text starting as "co", not a choice. The actions are spelt out because their
// order, target, maximise, minimise, matches none of the three shared lists.
const StructSpec kDirectivityRow{
    "goals_directivity",
    "Directivity in Specific Direction",
    {frequencyIndex(kFrequencyIndexTip),
     real("theta",
          "The $theta$-value which together with the value of $phi$ in the attribute \"phi\" defines the far-field "
          "direction in which the directivity is evaluated.",
          30),
     real("phi",
          "The $phi$-value which together with the value of $theta$ in the attribute \"theta\" defines the far-field "
          "direction in which the directivity is evaluated.",
          45),
     shownText("component", "Selects if the goal is set up to the co- or the cx-polar field.", "co"),
     goal(-12,
          "The goal value of the directivity in dB. The directivity is given relatively to the on-axis value at the "
          "same frequency, and thus typically less than zero."),
     weight(kWeightTip), action({"target", "maximise", "minimise"})}};
// The goal is on the highest cross-polar level in the range, so minimising it pushes the whole
// range down; the XPD row below does the reverse with the lowest level and "maximise".
const StructSpec kCrossPolarRow = thetaRangeRow(
    "goals_cross_polar", "Maximum cx-Polar Level", "maximum",
    goal(-30,
         "The goal value of the cross-polar level. The level is given in dB relatively to the co-polar, on-axis "
         "directivity, and thus in general less than zero."),
    kMinimiseFirst);
// The co-polar template starts with "maximise" and the cross-polar one with "minimise"; apart from
// names and titles, that is the difference between the two rows.
const StructSpec kCoPolarTemplateRow = templateRow("co_polar_template", "co-polar template", kMaximiseFirst);
const StructSpec kCxPolarTemplateRow = templateRow("cx_polar_template", "cx-polar template", kMinimiseFirst);
const StructSpec kXpdRow = thetaRangeRow(
    "goals_xpd", "Minimum XPD-Level", "minimum",
    goal(20,
         "The goal value of the XPD. The XPD is given in dB and measures the difference between the co-polar and "
         "cross-polar level, and is thus typically a positive value."),
    kMaximiseFirst);
// Here theta is the edge of a conical cut, so it takes the cone range, unlike the theta of the
// directivity row. A goal of 0 with "target" asks for no variation around the cone.
const StructSpec kRippleRow{
    "goals_ripple",
    "Directivity Variation with Azimuthal Angle",
    {frequencyIndex(kFrequencyIndexTip),
     cone("theta",
          "The polar angle $theta$ defining the conical cut in the far field, where the directivity variation is "
          "evaluated. The angle is specified in degrees.",
          30),
     goal(0, "The goal value of the ripple of the directivity for a fixed value $theta$, i.e. on a conical circle."),
     weight(kWeightTip), action(kTargetFirst)}};
const StructSpec kPatternFrequencyWeights = frequencyWeights("Frequency Weights");

// Of these members super_weight alone passes shown(); the references and the lists are edited
// elsewhere. The position of each list is its transfer position, so the goal lists cannot be
// regrouped for looks.
const ClassSpec kRadiationPattern{
    "optimisation_goals_radiation_pattern",
    "Goals to the Beam Pattern",
    {of("source", MemberKind::Reference), of("coor_sys", MemberKind::Reference),
     rows("goals_on_axis_directivity", kOnAxisRow), rows("goals_aperture_efficiency", kApertureEfficiencyRow),
     rows("goals_directivity", kDirectivityRow), rows("goals_cross_polar", kCrossPolarRow),
     rows("co_polar_template", kCoPolarTemplateRow), rows("cx_polar_template", kCxPolarTemplateRow),
     rows("goals_xpd", kXpdRow), rows("goals_phase_centre", kPhaseCentreRow), rows("goals_ripple", kRippleRow),
     rows("frequency_weights", kPatternFrequencyWeights), superWeight(kSuperWeightTip)}};

// ---- tracking-pattern goals --------------------------------------------------------------------------

const StructSpec kLobeLevelRow = thetaMaxRow("lobe_level", "Level of Lobe Maximum", -10, kMinimiseFirst);
const StructSpec kLobeTemplateRow = templateRow("lobe_template", "Lobe template", kMaximiseFirst);
// Has the same five columns as thetaMaxRow(), but is written out because that helper takes no
// tips.
const StructSpec kLobeDirectionRow{
    "lobe_direction",
    "Direction of Lobe Maximum",
    {frequencyIndex(kFrequencyIndexTip),
     thetaMax(90,
              "The direction of the tracking lobe is search inside a cone of far field directions from the boresight "
              "direction to $theta$ equal to theta_max. The attribute is specified in degrees."),
     goal(30,
          "The goal value of the direction of the tracking lobe. The direction is given in degrees relatively to the "
          "boresight direction."),
     weight(kWeightTip), action(kTargetFirst)}};

// The reference beam is a nested structure, not a list, so its value is shown under the name
// "ref_beam_source_.frequency_index". It stands second here, and that place is part of the
// transfer order.
const ClassSpec kTrackingPattern{
    "optimisation_goals_tracking_pattern",
    "Tracking Pattern Goals",
    {of("source", MemberKind::Reference), structure("ref_beam_source", kRefBeamSource),
     of("coor_sys", MemberKind::Reference), rows("lobe_level", kLobeLevelRow), rows("lobe_template", kLobeTemplateRow),
     rows("lobe_direction", kLobeDirectionRow), rows("goals_phase_centre", kPhaseCentreRow),
     rows("frequency_weights", kFrequencyWeights), superWeight(kSuperWeightTip)}};

// ---- reflection-coefficient and horn-parameter goals ---------------------------------------------------

const StructSpec kReflectionRow = goalRow("goals", "Return loss", goal(-30), {"minimise", "maximise", "target"});
const ClassSpec kReflection{"optimisation_goals_reflection_coefficient",
                            "Return loss",
                            {of("source", MemberKind::Reference), rows("goals", kReflectionRow),
                             rows("frequency_weights", kFrequencyWeights), superWeight()}};

// One goal for one horn parameter, with a status that starts as "off". The weight is a plain real
// starting at 1, unlike the 0 of the goal rows, so switching the goal on is enough to give it
// weight.
StructSpec hornParameter(std::string attribute, MemberSpec goalMember)
{
    // The title repeats the attribute name and must be copied before the next statement moves
    // `attribute` away.
    std::string title = attribute;
    return {std::move(attribute),
            std::move(title),
            {item("status", "", {"off", "on"}), std::move(goalMember), real("weight", "", 1),
             action({"minimise", "maximise", "target"})}};
}
// A length needs a Unit as its goal, while the two ratios below are bare numbers; that is why the
// goal is passed in as a member.
const StructSpec kTotalLength = hornParameter("total_length", unit("goal", ""));
const StructSpec kApertureRadius = hornParameter("aperture_radius", unit("goal", ""));
// The analysis program takes only positive ratios, also for a goal switched off: a new object
// starts from its own default of 1, so that it can be written as it is.
const StructSpec kWidthToDepth = hornParameter("width_to_depth_ratio", goal(1));
const StructSpec kDepthToDiameter = hornParameter("depth_to_diameter_ratio", goal(1));
// Each parameter occurs once, so these are nested structures and not lists: no rows are inserted,
// and the members appear under names such as "total_length_.goal".
const ClassSpec kHornParameters{
    "optimisation_goals_horn_parameters",
    "",
    {of("source", MemberKind::Reference), structure("total_length", kTotalLength),
     structure("aperture_radius", kApertureRadius), structure("width_to_depth_ratio", kWidthToDepth),
     structure("depth_to_diameter_ratio", kDepthToDiameter), superWeight()}};

// ---- beam goals: source, coordinate system, goal rows, frequency weights, common weight ----------------

std::vector<MemberSpec> beamGoal(const StructSpec& row)
{
    // `row` is referred to from the member built here, so it must be a constant that outlives the
    // table. Its attribute is "goal_spec" in each use, matching the list's name.
    return {of("source", MemberKind::Reference), of("coor_sys", MemberKind::Reference), rows("goal_spec", row),
            rows("frequency_weights", kFrequencyWeights), superWeight()};
}

const StructSpec kBeamDirectivityRow{
    "goal_spec",
    "goal_spec",
    {frequencyIndex(), real("theta", "", 30), real("phi", "", 45), shownText("component", "", "co"), goal(-12),
     weight(), action({"target", "maximise", "minimise"})}};
const StructSpec kBeamOnAxisRow = goalRow("goal_spec", "goal_spec", goal(20), {"target", "maximise", "minimise"});
// The last argument overrides the first-choice rule: the list offers "maximise" first, but a new
// row starts with "minimise". The goal has no entry range here, unlike the aperture efficiency
// above.
const StructSpec kBeamEfficiencyRow =
    goalRow("goal_spec", "Beam efficiency", goal(70), {"maximise", "minimise", "target"}, "minimise");
// This row and the next four share their columns and differ in goal and action alone: -30
// minimised, 20 maximised, 0 and 30 as targets, and -10 minimised.
const StructSpec kBeamCxMaxRow = thetaMaxRow("goal_spec", "goal_spec", -30, kMinimiseFirst);
const StructSpec kBeamXpdMinRow = thetaMaxRow("goal_spec", "goal_spec", 20, kMaximiseFirst);
const StructSpec kBeamPhaseCentreRow = thetaMaxRow("goal_spec", "goal_spec", 0, kTargetFirst);
const StructSpec kBeamLobeDirRow = thetaMaxRow("goal_spec", "goal_spec", 30, kTargetFirst);
const StructSpec kBeamLobeMaxRow = thetaMaxRow("goal_spec", "goal_spec", -10, kMinimiseFirst);
// Has a taper in place of frequency_index and theta_max, so none of the row helpers fits.
const StructSpec kBeamPhaseCentreVarRow{
    "goal_spec", "goal_spec", {real("taper", "", -12), goal(0), weight(), action(kTargetFirst)}};

const ClassSpec kBeamDirectivity{"goals_beam_directivity", "Directivity in specific direction",
                                 beamGoal(kBeamDirectivityRow)};
const ClassSpec kBeamOnAxis{"goals_beam_dir_on_axis", "On-axis directivity", beamGoal(kBeamOnAxisRow)};
const ClassSpec kBeamEfficiency{"goals_beam_efficiency", "Beam efficiency", beamGoal(kBeamEfficiencyRow)};
const ClassSpec kBeamCxMax{"goals_beam_cx_max", "Maximum cx-polar level", beamGoal(kBeamCxMaxRow)};
const ClassSpec kBeamXpdMin{"goals_beam_xpd_min", "Minimum XPD-level", beamGoal(kBeamXpdMinRow)};
const ClassSpec kBeamPhaseCentre{"goals_beam_phase_centre", "", beamGoal(kBeamPhaseCentreRow)};
const ClassSpec kBeamLobeDir{"goals_beam_tracking_lobe_dir", "Direction of lobe maximum", beamGoal(kBeamLobeDirRow)};
// Extends the common beam members before the constant is built, since a const ClassSpec cannot be
// added to afterwards.
std::vector<MemberSpec> lobeMaxMembers()
{
    // Gives source 0, coor_sys 1, goal_spec 2, frequency_weights 3 and super_weight 4; the
    // structure appended next becomes member 5.
    std::vector<MemberSpec> m = beamGoal(kBeamLobeMaxRow);
    m.push_back(structure("ref_beam_source", kRefBeamSource));  // last here, unlike the tracking-pattern goals
    return m;
}
const ClassSpec kBeamLobeMax{"goals_beam_tracking_lobe_max", "Level of lobe maximum", lobeMaxMembers()};
// Takes a list of sources and has no frequency weights, so beamGoal() cannot be used for it.
const ClassSpec kBeamPhaseCentreVar{"goals_beam_phase_centre_var",
                                    "Phase center location",
                                    {of("source", MemberKind::RefSequence), of("coor_sys", MemberKind::Reference),
                                     rows("goal_spec", kBeamPhaseCentreVarRow), superWeight()}};

// ---- source return-loss goals --------------------------------------------------------------------------

const StructSpec kReturnLossRow =
    goalRow("goal_spec", "Return Loss Goal",
            takes(goal(30, "The return-loss goal value for this specification."), goal_limits::kReturnLoss),
            kMaximiseFirst, {}, kFrequencyIndexTip, kWeightTip);
// Unlike the beam goals it has no coordinate system, so its rows are member 1 and not 2.
const ClassSpec kReturnLoss{"goals_source_return_loss",
                            "Return Loss Goals",
                            {of("source", MemberKind::Reference), rows("goal_spec", kReturnLossRow),
                             rows("frequency_weights", kFrequencyWeights), superWeight(kSuperWeightTip)}};

}  // namespace

// Hands out pointers to the constants above, which live until the program ends; callers do not own
// them. The tables are filled while this file's globals are initialised, so their contents should
// not be read from the initialisers of other files.
const std::vector<const ClassSpec*>& optimisationMirrorClasses()
{
    // Built once, on the first call. A new class table must be added here as well as defined
    // above, or it is not part of the result. The order is the factory's, not that of the
    // definitions: kBeamPhaseCentreVar comes before the two lobe goals.
    static const std::vector<const ClassSpec*> all = {
        &kManager,    &kVariables,       &kHornTolerance,      &kPatternTemplate, &kRadiationPattern, &kTrackingPattern,
        &kReflection, &kHornParameters,  &kBeamDirectivity,    &kBeamOnAxis,      &kBeamEfficiency,   &kBeamCxMax,
        &kBeamXpdMin, &kBeamPhaseCentre, &kBeamPhaseCentreVar, &kBeamLobeDir,     &kBeamLobeMax,      &kReturnLoss};
    return all;
}

}  // namespace zoral::mirrors
