#version 120

uniform sampler2D texture;
uniform float time;
uniform float amplitude;
uniform float frequency;

// Horizontal wave: each row is shifted by a sine of its height.
void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 moved = vec2(uv.x + sin(uv.y * 6.28318530718 * frequency + time) * amplitude, uv.y);
    vec4 pixel = texture2D(texture, moved);
    // The source alpha is kept, so transparent pixels stay transparent.
    float alpha = texture2D(texture, uv).a;
    gl_FragColor = vec4(pixel.rgb, alpha) * gl_Color;
}
