#version 120

uniform sampler2D texture;
uniform float time;

float hash(vec2 p)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

// Horizontal bands shifted by a hash of the time step and the band, with an RGB split;
// about once a second the glitch is much stronger.
void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    float tick = floor(time * 8.0);
    float band = floor(uv.y * 12.0);
    float strong = step(0.875, fract(tick / 8.0));
    float shift = (hash(vec2(tick, band)) - 0.5) * mix(0.03, 0.15, strong);
    float split = mix(0.006, 0.025, strong);
    vec4 center = texture2D(texture, vec2(uv.x + shift, uv.y));
    float r = texture2D(texture, vec2(uv.x + shift + split, uv.y)).r;
    float b = texture2D(texture, vec2(uv.x + shift - split, uv.y)).b;
    // The source alpha is kept, so transparent pixels stay transparent.
    float alpha = texture2D(texture, uv).a;
    gl_FragColor = vec4(r, center.g, b, alpha) * gl_Color;
}
