#version 120

uniform sampler2D texture;

vec3 hueToRgb(float h)
{
    vec3 k = clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
    return k;
}

// Static rainbow across the texture coordinates, scaled by the picture's luminance.
void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec4 pixel = texture2D(texture, uv);
    float light = dot(pixel.rgb, vec3(0.299, 0.587, 0.114));
    vec3 rainbow = hueToRgb(fract((uv.x + uv.y) * 0.5));
    gl_FragColor = vec4(rainbow * (0.25 + light), pixel.a) * gl_Color;
}
