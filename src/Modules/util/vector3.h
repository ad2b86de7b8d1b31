// vector3.h — three-dimensional vector algebra and the change of points, directions and complex
// field vectors between a coordinate system and its base system.
//
// A coordinate system is its origin o and unit axes x, y, z, all given in the base system.
// Transformation modes: 1 direction base->local (x.p, y.p, z.p); 2 point base->local (x.(p-o), ...);
// 3 direction local->base p1 x + p2 y + p3 z; 4 point local->base o + p1 x + p2 y + p3 z.
// Arrays of n vectors are 3n numbers, vector i at [3(i-1), 3(i-1)+2]; complex field vectors are 3n
// complex numbers. An output array may be the input array. n <= 0 does nothing.
#pragma once
#include <array>
#include <complex>

namespace zoral {

using Vec3 = std::array<double, 3>;
using Vec3f = std::array<float, 3>;
using cplx = std::complex<double>;

void VEC3_SET(double x, double y, double z, Vec3& v);
void VEC3_ASSIGN(Vec3& v, double x, double y, double z);
void VEC3_CROSS(const Vec3& a, const Vec3& b, Vec3& c);
double VEC3_NORM(const Vec3& a);
double VEC3_DOT(const Vec3& a, const Vec3& b);
void VEC3_DOT_TO(const Vec3& a, const Vec3& b, double& s);
void VEC3_DIFF(const Vec3& a, const Vec3& b, Vec3& c);
// u := a/|a| and flag 0; for a zero vector u = 0, length 0 and flag 1.
void VEC3_UNIT(const Vec3& a, Vec3& u, double& length, int& zero_flag);
void CVEC3_DOT_REAL(const cplx e[3], const Vec3& d, double s[2]);  // (sum Re e_i d_i, sum Im e_i d_i)
void CVEC3_CROSS(const cplx p[3], const cplx q[3], cplx r[3]);     // no conjugation
void VEC3_CVEC3_CROSS(const Vec3& a, const cplx q[3], cplx r[3]);
void VEC3_TO_SPHERICAL(double x, double y, double z, double& r, double& theta, double& phi);
void VEC2_POLAR(double x, double y, double& rho, double& phi);
double TINY_REAL_VALUE();  // 2^-1022

// One vector; a mode below 3 outside 1..4 acts as 2, above 3 as 4.
void VEC3_TRANSFORM(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int mode, const Vec3& p, Vec3& q);
// Arrays: a mode outside 1..4 writes nothing.
void VEC3_TRANSFORM_ARRAY(int n, const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, int mode, const double* p,
                          double* q);
void VEC3_TRANSFORM_ARRAY_SP(int n, const Vec3f& o, const Vec3f& x, const Vec3f& y, const Vec3f& z, int mode,
                             const float* p, float* q);
// m x n vectors in storage order; nothing when m <= 0 or n <= 0.
void VEC3_TRANSFORM_GRID_SP(int m, int n, const Vec3f& o, const Vec3f& x, const Vec3f& y, const Vec3f& z, int mode,
                            const float* p, float* q);
// Complex field vectors e (3n) observed in the directions d (3n reals) with wave number k:
// modes 1 and 3 as for directions; mode 2 also multiplies by exp(-j k o.d_i), mode 4 by
// exp(+j k o.d_i).
void CVEC3_TRANSFORM_ARRAY(int n, const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, const double* d, double k,
                           int mode, const cplx* e, cplx* f);
void CVEC3_TRANSFORM(const Vec3& o, const Vec3& x, const Vec3& y, const Vec3& z, const Vec3& d, double k, int mode,
                     const cplx e[3], cplx f[3]);

// theta = atan2(sqrt(x^2+y^2), z) in [0, pi], phi = atan2(y, x) in [-pi, pi], phi = 0 on the z
// axis; w is n numbers of scratch.
void VEC3_ANGLES_ARRAY(int n, const double* p, double* theta, double* phi, double* w);
void VEC3_SPHERICAL_ARRAY(int n, const double* p, double* r, double* theta, double* phi, double* w);
// rho = sqrt(x^2+y^2), phi as above.
void VEC3_POLAR_ARRAY(int n, const double* p, double* rho, double* phi, double* w);
inline void VEC3_THETA_PHI_ARRAY(int n, const double* p, double* theta, double* phi, double* w)
{
    VEC3_ANGLES_ARRAY(n, p, theta, phi, w);
}
inline void VEC3_RHO_PHI_ARRAY(int n, const double* p, double* rho, double* phi, double* w)
{
    VEC3_POLAR_ARRAY(n, p, rho, phi, w);
}

}  // namespace zoral
